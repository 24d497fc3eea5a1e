// Ids of the resource script uPEXa.rc. Numbers are part of the program's behaviour
// (messages, commands and templates are chosen by number): never renumber.
#pragma once

// Number texts
#define IDS_DECIMAL_SEPARATOR 26110
#define IDS_FORMULA_DECIMAL 27183

// Core services: files and messages
#define IDS_COULD_NOT_READ_FILE 27110
#define IDS_COULD_NOT_WRITE_FILE 27111

// Graph library
#define IDS_GRAPH_FACTOR_1000 25114
#define IDS_GRAPH_FACTOR_MILLI 25115
#define IDS_GRAPH_FACTOR_POWER 25116
