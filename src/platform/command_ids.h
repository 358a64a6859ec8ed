#pragma once
// The private command numbers by which windows, and the device link, talk to
// each other. A number is posted (platform/command_poster.h) to the window
// that must react and handled later, in order, on the UI thread. Keys reach
// the same numbers through the accelerator tables.
#include <array>
#include <cstdint>
#include <string_view>

using CommandId = std::uint32_t;

inline constexpr CommandId ID_APM_APP_STARTUP = 32771;
inline constexpr CommandId ID_APM_UPD_USBDEVICE = 32772;
inline constexpr CommandId ID_APM_FIN_INIT_USB = 32773;
inline constexpr CommandId ID_APM_FIN_INIT_UNIT = 32774;
inline constexpr CommandId ID_APM_UPD_CAPTURE = 32775;
inline constexpr CommandId ID_APM_UPD_STATUS = 32776;
inline constexpr CommandId ID_APM_INI_WNDLOC = 32777;
inline constexpr CommandId ID_APM_UPD_VIEW = 32778;
inline constexpr CommandId ID_APM_GET_CAP_NEXT = 32779;
inline constexpr CommandId ID_APM_INI_MODESELC = 32780;
inline constexpr CommandId ID_APM_EVT_CAPTURE = 32781;
inline constexpr CommandId ID_APM_ON_EVENT = 32782;
inline constexpr CommandId ID_APM_CHG_CAP_TYPE = 32783;
inline constexpr CommandId ID_APM_DBG_CONSOLE = 32784;
inline constexpr CommandId ID_APKEY_F1 = 32785;
inline constexpr CommandId ID_APKEY_F2 = 32786;
inline constexpr CommandId ID_APKEY_F3 = 32787;
inline constexpr CommandId ID_APKEY_F4 = 32788;
inline constexpr CommandId ID_APKEY_F5 = 32789;
inline constexpr CommandId ID_APKEY_F6 = 32790;
inline constexpr CommandId ID_APKEY_F7 = 32791;
inline constexpr CommandId ID_APKEY_F8 = 32792;
inline constexpr CommandId ID_APKEY_F9 = 32793;
inline constexpr CommandId ID_APKEY_F10 = 32794;
inline constexpr CommandId ID_APKEY_F11 = 32795;
inline constexpr CommandId ID_APKEY_F12 = 32796;
inline constexpr CommandId ID_APKEY_UP = 32797;
inline constexpr CommandId ID_APKEY_DOWN = 32798;
inline constexpr CommandId ID_APKEY_LEFT = 32799;
inline constexpr CommandId ID_APKEY_RIGHT = 32800;
inline constexpr CommandId ID_APKEY_PG_UP = 32801;
inline constexpr CommandId ID_APKEY_PG_DOWN = 32802;
inline constexpr CommandId ID_APM_EXIT_APP = 32803;
inline constexpr CommandId ID_APM_CHG_STYLE = 32804;
inline constexpr CommandId ID_APM_CHG_VERT_POS = 32805;
inline constexpr CommandId ID_APM_ESC_KEY_DOWN = 32806;
inline constexpr CommandId ID_APM_UI_EVENT = 32807;
inline constexpr CommandId ID_APM_CALL_SCANSETUP = 32808;
inline constexpr CommandId ID_APM_CALL_SIGNALSETUP = 32809;
inline constexpr CommandId ID_APM_CLOSE_HEXWND = 32810;
inline constexpr CommandId ID_APM_OPEN_HEXWND = 32811;
inline constexpr CommandId ID_APM_OPEN_RAWCAP = 32812;
inline constexpr CommandId ID_APM_CLOSE_RAWCAP = 32813;
inline constexpr CommandId ID_APM_EVT_DEBUG = 32814;
inline constexpr CommandId ID_APM_UPD_BATT_STATUS = 32815;
inline constexpr CommandId ID_APM_CANCEL_EDIT = 32816;
inline constexpr CommandId ID_APM_CALL_ALARM_INFO = 32817;
// The caption toggle has no symbol of its own in the string table.
inline constexpr CommandId ID_APM_TOGGLE_CAPTION = 32818;
inline constexpr CommandId ID_APM_MONOPOLIZE_SCREEN = 32819;
inline constexpr CommandId ID_APM_ENT_KEY_DOWN = 32820;
inline constexpr CommandId ID_APKEY_NUM1 = 32821;
inline constexpr CommandId ID_APKEY_NUM2 = 32822;
inline constexpr CommandId ID_APKEY_NUM3 = 32823;
inline constexpr CommandId ID_APKEY_NUM4 = 32824;
inline constexpr CommandId ID_APKEY_SPACE = 32825;
inline constexpr CommandId ID_APM_RUN_MEASURE = 32826;
inline constexpr CommandId ID_APM_INICHK_SAVE_FOLDER = 32827;

inline constexpr CommandId kFirstCommandId = ID_APM_APP_STARTUP;
inline constexpr CommandId kLastCommandId = ID_APM_INICHK_SAVE_FOLDER;

// Standard application commands.
inline constexpr CommandId ID_APP_ABOUT = 57664;
inline constexpr CommandId ID_APP_EXIT = 57665;

// View buttons that keys of the frame's table press directly.
inline constexpr CommandId IDC_BTN_MSR_SETUP = 1024;  // "計測設定(F1)"
inline constexpr CommandId IDC_BTN_MSR_START = 1026;  // "計測開始(F8)"
inline constexpr CommandId IDC_BTN_APP_EXIT = 1028;   // "終了(Esc)"
inline constexpr CommandId IDC_BTN_VIEW_RUN = 1033;   // "展開画像表示 (F3)"
inline constexpr CommandId IDC_BTN_RECORD_VIEWER = 1042;  // "記録表示(F4)"

// The record viewer, asked for by the idle main view; posted to the frame, opened by the
// application. Outside the string table's range, as it has no entry there.
inline constexpr CommandId ID_APM_OPEN_RECORD_VIEWER = 32900;
// The run's screen calls queued on the device link's thread are waiting (CQueuedRunScreen); posted to
// the main view, which applies them. Outside the string table's range as well.
inline constexpr CommandId ID_APM_RUN_SCREEN = 32901;

struct SCommandInfo {
  CommandId id;
  std::string_view symbol;
  std::string_view text;  // string-table text, UTF-8
};

// Every number from kFirstCommandId to kLastCommandId, in order.
inline constexpr std::array<SCommandInfo, kLastCommandId - kFirstCommandId + 1> kCommandTable{{
    {ID_APM_APP_STARTUP, "ID_APM_APP_STARTUP", "app: App Startup"},
    {ID_APM_UPD_USBDEVICE, "ID_APM_UPD_USBDEVICE", "app: USB Device Update"},
    {ID_APM_FIN_INIT_USB, "ID_APM_FIN_INIT_USB", "app: USB Device Init"},
    {ID_APM_FIN_INIT_UNIT, "ID_APM_FIN_INIT_UNIT", "app: UNIT Init"},
    {ID_APM_UPD_CAPTURE, "ID_APM_UPD_CAPTURE", "app: Update Capture Image"},
    {ID_APM_UPD_STATUS, "ID_APM_UPD_STATUS", "app: Update Status(auto)"},
    {ID_APM_INI_WNDLOC, "ID_APM_INI_WNDLOC", "app: Window Initial Locate"},
    {ID_APM_UPD_VIEW, "ID_APM_UPD_VIEW", "app: Update View"},
    {ID_APM_GET_CAP_NEXT, "ID_APM_GET_CAP_NEXT", "app: Get CPU Cap Next"},
    {ID_APM_INI_MODESELC, "ID_APM_INI_MODESELC", "app: Select Initial Mode"},
    {ID_APM_EVT_CAPTURE, "ID_APM_EVT_CAPTURE", "app: Capture Event Notify"},
    {ID_APM_ON_EVENT, "ID_APM_ON_EVENT", "app: Event Trigger"},
    {ID_APM_CHG_CAP_TYPE, "ID_APM_CHG_CAP_TYPE", "app: Change Capture Type"},
    {ID_APM_DBG_CONSOLE, "ID_APM_DBG_CONSOLE", "app: Debug Console"},
    {ID_APKEY_F1, "ID_APKEY_F1", "app: KeyF1"},
    {ID_APKEY_F2, "ID_APKEY_F2", "app: KeyF2"},
    {ID_APKEY_F3, "ID_APKEY_F3", "app: KeyF3"},
    {ID_APKEY_F4, "ID_APKEY_F4", "app: KeyF4"},
    {ID_APKEY_F5, "ID_APKEY_F5", "app: KeyF5"},
    {ID_APKEY_F6, "ID_APKEY_F6", "app: KeyF6"},
    {ID_APKEY_F7, "ID_APKEY_F7", "app: KeyF7"},
    {ID_APKEY_F8, "ID_APKEY_F8", "app: KeyF8"},
    {ID_APKEY_F9, "ID_APKEY_F9", "app: KeyF9"},
    {ID_APKEY_F10, "ID_APKEY_F10", "app: KeyF10"},
    {ID_APKEY_F11, "ID_APKEY_F11", "app: KeyF11"},
    {ID_APKEY_F12, "ID_APKEY_F12", "app: KeyF12"},
    {ID_APKEY_UP, "ID_APKEY_UP", "app: Key Arrow UP"},
    {ID_APKEY_DOWN, "ID_APKEY_DOWN", "app: Key Arrow DOWN"},
    {ID_APKEY_LEFT, "ID_APKEY_LEFT", "app: Key Arrow LEFT"},
    {ID_APKEY_RIGHT, "ID_APKEY_RIGHT", "app: Key Arrow RIGHT"},
    {ID_APKEY_PG_UP, "ID_APKEY_PG_UP", "app: Key PageUp"},
    {ID_APKEY_PG_DOWN, "ID_APKEY_PG_DOWN", "app: Key PageDown"},
    {ID_APM_EXIT_APP, "ID_APM_EXIT_APP", "app: Exit Application"},
    {ID_APM_CHG_STYLE, "ID_APM_CHG_STYLE", "app: Change WindowStyle"},
    {ID_APM_CHG_VERT_POS, "ID_APM_CHG_VERT_POS", "app: Change VertPos"},
    {ID_APM_ESC_KEY_DOWN, "ID_APM_ESC_KEY_DOWN", "app: Escape Key Down"},
    {ID_APM_UI_EVENT, "ID_APM_UI_EVENT", "app: UI Event Trigger"},
    {ID_APM_CALL_SCANSETUP, "ID_APM_CALL_SCANSETUP", "app: call scan setup"},
    {ID_APM_CALL_SIGNALSETUP, "ID_APM_CALL_SIGNALSETUP", "app: call signal setup"},
    {ID_APM_CLOSE_HEXWND, "ID_APM_CLOSE_HEXWND", "app: close hex dump"},
    {ID_APM_OPEN_HEXWND, "ID_APM_OPEN_HEXWND", "app: open hex dump"},
    {ID_APM_OPEN_RAWCAP, "ID_APM_OPEN_RAWCAP", "app: open raw capture"},
    {ID_APM_CLOSE_RAWCAP, "ID_APM_CLOSE_RAWCAP", "app: close raw capture"},
    {ID_APM_EVT_DEBUG, "ID_APM_EVT_DEBUG", "app: debug event"},
    {ID_APM_UPD_BATT_STATUS, "ID_APM_UPD_BATT_STATUS", "app: update battery status"},
    {ID_APM_CANCEL_EDIT, "ID_APM_CANCEL_EDIT", "app: cancel edit"},
    {ID_APM_CALL_ALARM_INFO, "ID_APM_CALL_ALARM_INFO", "app: winch alarm info"},
    {ID_APM_TOGGLE_CAPTION, "ID_APM_TOGGLE_CAPTION", "キャプション表示切替\nキャプション表示切替"},
    {ID_APM_MONOPOLIZE_SCREEN, "ID_APM_MONOPOLIZE_SCREEN", "画面専有\n画面専有"},
    {ID_APM_ENT_KEY_DOWN, "ID_APM_ENT_KEY_DOWN", "app: Enter Key Down"},
    {ID_APKEY_NUM1, "ID_APKEY_NUM1", "app: Num1"},
    {ID_APKEY_NUM2, "ID_APKEY_NUM2", "app: Num2"},
    {ID_APKEY_NUM3, "ID_APKEY_NUM3", "app: Num3"},
    {ID_APKEY_NUM4, "ID_APKEY_NUM4", "app: Num4"},
    {ID_APKEY_SPACE, "ID_APKEY_SPACE", "app: Space Key"},
    {ID_APM_RUN_MEASURE, "ID_APM_RUN_MEASURE", "app: Run measure"},
    {ID_APM_INICHK_SAVE_FOLDER, "ID_APM_INICHK_SAVE_FOLDER", "app: 起動時記録先フォルダーチェック"},
}};

// The entry of a number, or nullptr when it is not a private command.
constexpr const SCommandInfo* FindCommand(CommandId id) {
  if (id < kFirstCommandId || id > kLastCommandId) return nullptr;
  return &kCommandTable[id - kFirstCommandId];
}
