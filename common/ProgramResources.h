// Resource numbers every program of the project carries.
#pragma once
#define IDI_PROGRAM 1  // the program's icon (window and file)
