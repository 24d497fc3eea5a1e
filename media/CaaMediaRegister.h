// Registration of the media library's persistent classes (start-up calls it, so the linker
// cannot drop them).
#pragma once

void CaaRegisterMediaClasses();
