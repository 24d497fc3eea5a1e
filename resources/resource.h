// Ids of the resource script uPEXa.rc. Numbers are part of the program's behaviour
// (messages, commands and templates are chosen by number): never renumber.
#pragma once

// Number texts
#define IDS_DECIMAL_SEPARATOR 26110
#define IDS_FORMULA_DECIMAL 27183

// Core services: files and messages
#define IDS_COULD_NOT_READ_FILE 27110
#define IDS_COULD_NOT_WRITE_FILE 27111

// Core: font specification
#define IDS_FONT_BOLD 27191
#define IDS_FONT_ITALIC 27192
#define IDS_FONT_POINTS 27193
#define IDS_DEFAULT_FONT 27238

// Graph library
#define IDS_GRAPH_FACTOR_1000 25114
#define IDS_GRAPH_FACTOR_MILLI 25115
#define IDS_GRAPH_FACTOR_POWER 25116

// Date words
#define IDS_WEEKDAY_SUN 26100
#define IDS_WEEKDAY_MON 26101
#define IDS_WEEKDAY_TUE 26102
#define IDS_WEEKDAY_WED 26103
#define IDS_WEEKDAY_THU 26104
#define IDS_WEEKDAY_FRI 26105
#define IDS_WEEKDAY_SAT 26106
#define IDS_TIME_SEPARATOR 26107

// Formula symbols and words
#define IDS_EVAL_OPEN_BRACKET 27166
#define IDS_EVAL_CLOSE_BRACKET 27167
#define IDS_EVAL_PLUS 27168
#define IDS_EVAL_MINUS 27169
#define IDS_EVAL_TIMES 27170
#define IDS_EVAL_DIVIDE 27171
#define IDS_EVAL_POWER 27172
#define IDS_EVAL_DIGIT_0 27173
#define IDS_EVAL_DIGIT_1 27174
#define IDS_EVAL_DIGIT_2 27175
#define IDS_EVAL_DIGIT_3 27176
#define IDS_EVAL_DIGIT_4 27177
#define IDS_EVAL_DIGIT_5 27178
#define IDS_EVAL_DIGIT_6 27179
#define IDS_EVAL_DIGIT_7 27180
#define IDS_EVAL_DIGIT_8 27181
#define IDS_EVAL_DIGIT_9 27182
#define IDS_EVAL_SQUARE 27184
#define IDS_EVAL_SQRT 27185
#define IDS_EVAL_SIN 27186
#define IDS_EVAL_COS 27187
#define IDS_EVAL_EXP 27188
#define IDS_EVAL_LOG 27189
#define IDS_EVAL_LIST_SEPARATOR 27190
#define IDS_EVAL_GREATER 27227
#define IDS_EVAL_LESS 27228
#define IDS_EVAL_EQUAL 27229
#define IDS_EVAL_NOT_EQUAL 27230
#define IDS_EVAL_AND 27231
#define IDS_EVAL_OR 27232
#define IDS_EVAL_MOD 27233
#define IDS_EVAL_ABS 27234
#define IDS_EVAL_GREATER_EQUAL 27235
#define IDS_EVAL_LESS_EQUAL 27236
#define IDS_EVAL_RAND 27237
#define IDS_EVAL_TAN 27239
#define IDS_EVAL_ASIN 27240
#define IDS_EVAL_ACOS 27241
#define IDS_EVAL_ATAN 27242
#define IDS_EVAL_INT 27243

// Column words of exported tables
#define IDS_TIME_COLUMN_NAMES 27219
#define IDS_TEXT_COLUMN_UNITS 27221

// Windows: the main frame's resources (title, menu, accelerator tables)
#define IDR_MAINFRAME 128
#define IDR_ACCEL_MAIN_SPACE 157
#define IDR_ACCEL_CURSOR_KEYS 158
#define IDR_ACCEL_SCOPE 159
// The document icon: the chooser's cells show it until their thumbnails are read
#define IDI_DOCUMENT 164

// Framework: low-memory warnings
#define IDS_MEMORY_LOW 25109
#define IDS_MEMORY_VERY_LOW 25110

// Bitmaps: the Key bar's scroll arrows (loaded with the button colours mapped)
#define IDB_KEY_UP 21250
#define IDB_KEY_DOWN 21251
// The chooser's Browse button: a folder beside its text
#define IDB_CHOOSER_BROWSE 25142

// Media and chooser: the online samples' cache names and settings' defaults
#define IDS_ONLINE_CACHE_FIRST 2137
#define IDS_ONLINE_CACHE_SECOND 2138
#define IDS_USER_DOCS_FOLDER 2141
#define IDS_ONLINE_URL 2142
#define IDS_ONLINE_URL_SECOND 2143
#define IDS_ONLINE_DIR 2144
#define IDS_ONLINE_INDEX 2145

// Media and chooser: the new-document chooser
#define IDS_CHOOSER_NEW_FOLDER 25118
#define IDS_CHOOSER_SAMPLES_FOLDER 25119
#define IDS_CHOOSER_BLANK 25120
#define IDS_CHOOSER_NEW_CAPTION 25122
#define IDS_CHOOSER_MY_DOCUMENTS 25123
#define IDS_CHOOSER_ALL_FILES 25149

// Media and chooser: the new-document chooser's template and controls
#define IDD_CHOOSER 25117
#define IDC_CHOOSER_TABS 25121
#define IDC_CHOOSER_LIST 25122
#define IDC_CHOOSER_BLANK 25134
#define IDC_CHOOSER_SHOW_AT_START 25135
#define IDC_CHOOSER_CREATE_FOLDER 25136
#define IDC_CHOOSER_BROWSE 25137
#define IDC_CHOOSER_HELP 25138

// Media and chooser: the thumbnail dialog's template and controls
#define IDD_THUMBNAIL 25120
#define IDC_THUMB_PICTURE 25124
#define IDC_THUMB_FROM_FILE 25125
#define IDC_THUMB_SAVE 25126
#define IDC_THUMB_DEFAULT 25127
#define IDC_THUMB_FROM_WINDOW 25128
#define IDC_THUMB_WIDTH 25132
#define IDC_THUMB_HEIGHT 25133

// Media and chooser: the about box's template and controls (the link notifies clicks; the
// hidden text beside it holds the address it opens)
#define IDD_ABOUTBOX 22
#define IDC_ABOUT_LINK 25147
#define IDC_ABOUT_ADDRESS 25148
#define IDC_ABOUT_NAME 25150
#define IDC_ABOUT_PUBLISHER 25151
#define IDC_ABOUT_VERSION 25152
#define IDC_ABOUT_RIGHTS 25153

// Engine document: names and symbols of new objects, the data-loss question and the
// model language's depends-upon sentence
#define IDS_CHANNEL_SYMBOLS 10160
#define IDS_NEW_CHANNEL_NAME 10162
#define IDS_CONSTANT_SYMBOLS 10163
#define IDS_NEW_CONSTANT_NAME 10164
#define IDS_LOSS_TABLE_COLUMNS 10584
#define IDS_LOSS_SELECTED_ROWS 10585
#define IDS_LOSS_ALL_DATA 10712
#define IDS_LOSS_SAVE_OR_CONTINUE 10713
#define IDS_LOSS_CONTINUE 10714
#define IDS_LOSS_EXIT 10715
#define IDS_LOSS_SAVE_OR_EXIT 10716
#define IDS_LOSS_ALL_DATA_EXIT 10717
#define IDS_LOSS_SAVE 10718
#define IDS_OVERLAY_COPY_FAILED 10719
#define IDS_LOSS_CALCULATED_DATA 10720
#define IDS_LOSS_SOME_DATA 10737
#define IDS_DEPENDS_UPON 10942
#define IDS_DEPENDS_AND 10943
