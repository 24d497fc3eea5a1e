// The language library's share of start-up: its persistent classes.
#pragma once

void RegisterEngineLanguageClasses();
