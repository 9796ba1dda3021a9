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
#define IDS_COPY 115           // copy the selected rows (the list's context menu), the quotation (its box)
#define IDS_CLOSE 116          // the quotation box's close button
#define IDS_RESULTS_COUNT 117  // caption of the lower frame with the number of hits, "%1"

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

// The box that shows one whole quotation, its read-only text and its copy
// button (its close button is IDCANCEL).
#define IDD_QUOTATION 200
#define IDC_QUOTATION 201
#define IDC_BOX_COPY 202
