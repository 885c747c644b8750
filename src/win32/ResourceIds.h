// Resource and control numbers of the window program, for the resource scripts and the code.
#pragma once

// The menu, accelerators and icon of the program share the main frame's number.
#define IDR_MAINFRAME 128

// Dialog templates.
#define IDD_ABOUTBOX 100
#define IDD_PROGRESS 102
#define IDD_MANUAL_CONFIG 130
#define IDD_AUTO_CONFIG 132
#define IDD_UPGRADE_FILES 134
#define IDD_FIRMWARE_FILE 137
#define IDD_MODEM_TYPES 138
#define IDD_SYSTEM_CONFIG 139
#define IDD_OPTIONS 140
// A question left open while a run goes on (the abort question).
#define IDD_OPEN_QUESTION 141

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

// The open question (141): its icon and text; the buttons are IDYES and IDNO.
#define IDC_QUESTION_ICON 1020
#define IDC_QUESTION_TEXT 1021

// The upgrade-file dialogs (134 with the loader module, 137 firmware only).
#define IDC_AT_COMMAND 1003
#define IDC_LOADER_LIST 1009
#define IDC_FIRMWARE_LIST 1010
#define IDC_OPTIONS_BUTTON 1014
#define IDC_LOADER_LABEL 1105
#define IDC_FIRMWARE_LABEL 1106
#define IDC_SHOW_ALL_FILES 1107

// Modem Types (138): the group and a radio button per family, top to bottom.
#define IDC_MODEM_TYPE_GROUP 1008
#define IDC_TYPE_TESSIN 1004
#define IDC_TYPE_VELOMA 1005
#define IDC_TYPE_PCCARD 1009
#define IDC_TYPE_CALVENT 1007
#define IDC_TYPE_PRAMOND 1010

// Options (140).
#define IDC_OPT_BRAND 1018
#define IDC_OPT_PRODUCT 1019
#define IDC_OPT_PHONE 1020
#define IDC_OPT_REVISION 1014
#define IDC_OPT_ALL_RACK 1021
#define IDC_OPT_UPGRADE_MSG 1012
#define IDC_OPT_WARNING_MSG 1016
#define IDC_OPT_BITPUMP_MSG 1017
#define IDC_OPT_AT1 1023
#define IDC_OPT_RESPONSE1 1015
#define IDC_OPT_AT2 1024
#define IDC_OPT_RESPONSE2 1022
#define IDC_OPT_AT3 1025
#define IDC_OPT_RESPONSE3 1013
#define IDC_OPT_RESPONSE_TEST 1026
#define IDC_OPT_USER_INFO 1027
