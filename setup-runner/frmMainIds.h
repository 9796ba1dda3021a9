// What the progress window tells about itself to tools that look at it from
// outside (test drivers, screen readers): the control ids of its children
// and the window property on the bar that holds the bar's colour theme.
#pragma once

#define IDC_LBLMESSAGE 1001
#define IDC_PGBPROCESS 1002
#define IDC_CMDCANCEL 1003

// GetProp on the bar's window gives its Theme (1 to 10).
#define STRENDAL_THEME_PROPERTY L"Strendal.Theme"
