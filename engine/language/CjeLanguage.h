// The language library's share of start-up: its persistent classes.
#pragma once

void RegisterEngineLanguageClasses();
// Lets a document merge complete the formulas and rules it copies.
void InstallMergeCompletion();
