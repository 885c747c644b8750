// Resource and control numbers of the window program, for the resource scripts and the code.
#pragma once

// The menu, accelerators and icon of the program share the main frame's number.
#define IDR_MAINFRAME 128

// Dialog templates.
#define IDD_ABOUTBOX 100
#define IDD_PROGRESS 102
#define IDD_MANUAL_CONFIG 130
#define IDD_AUTO_CONFIG 132
#define IDD_SYSTEM_CONFIG 139

// Strings.
#define IDS_FIRMWARE_UPGRADE 103
#define IDS_APP_TITLE 57344
#define IDS_IDLE_MESSAGE 57345

// Controls of the progress window (102): status line, percentage, bar, and the line below
// the bar that tells what a long wait waits for.
#define IDC_PROGRESS_BAR 1003
#define IDC_PROGRESS_PERCENT 1004
#define IDC_PROGRESS_STATUS 1005
#define IDC_PROGRESS_WAIT 1006
#define IDC_PROGRESS_WARNING 1007

// The probing notice (139).
#define IDC_SYSTEM_CONFIG_TEXT 1010

// The configuration dialogs (130, 132).
#define IDC_SELECT_PROMPT 1011
#define IDC_MODEM_LIST 1086
#define IDC_BAUD_RATE 120
#define IDC_PARITY 1087
#define IDC_FLOW_CONTROL 1088
#define IDC_DATA_BITS 1089
#define IDC_STOP_BITS 1090

// The About box (100).
#define IDC_ABOUT_NOTICE 1015
#define IDC_ABOUT_VERSION 1016
// The program icon in the About box, set when the box opens.
#define IDC_ABOUT_ICON 1017
