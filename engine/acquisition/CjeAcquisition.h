// The acquisition library's share of start-up: its persistent classes.
#pragma once

void RegisterEngineAcquisitionClasses();
