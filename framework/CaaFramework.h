// The framework library's persistent classes, registered by name at start-up.
#pragma once

void CaaRegisterFrameworkClasses();
