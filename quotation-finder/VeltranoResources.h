// Numbers of Veltrano's string table and the control ids of its window.
#pragma once

#define IDS_NOTICE 101      // title of the exit question
#define IDS_ERROR 102       // title of both error boxes
#define IDS_ENTER_TEXT 103  // empty search text
#define IDS_DICTIONARY 104  // Data.dbp missing
#define IDS_FRAME_SEARCH 105
#define IDS_FRAME_RESULTS 106
#define IDS_CLEAR 107
#define IDS_FIND 108
#define IDS_EXIT 109
#define IDS_COLUMN_NAME 110
#define IDS_COLUMN_TEXT 111
#define IDS_BY_NAME 112
#define IDS_BY_TEXT 113
#define IDS_EXIT_QUESTION 114
#define IDS_COPY 115  // the result list's context menu: copy the selected rows

// Controls of the search window (1 and 2 are IDOK and IDCANCEL, which the
// dialog keys send, so the ids start above them).
#define IDC_FRAME_SEARCH 100
#define IDC_FRAME_RESULTS 101
#define IDC_SEARCH_TEXT 102
#define IDC_MODE 103
#define IDC_RESULTS 104
#define IDC_CLEAR 105
#define IDC_SEARCH 106
#define IDC_EXIT 107
#define IDC_COPY 108  // command of the context menu's copy item

// The box that shows one whole quotation, and its read-only text.
#define IDD_QUOTATION 200
#define IDC_QUOTATION 201
