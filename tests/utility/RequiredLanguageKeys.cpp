/*
 * Builds, once, the table of language keys the utility reads, each paired with how its value is
 * used, so the language-file test can check every file against it. One part is a hand-kept table
 * of keys no settings field names. The other part is derived by walking every schema field, and
 * Require folds a key met more than once into a single entry whose use satisfies every field.
 * RequiredLanguageKeys joins the two parts, hand-kept entries first, and caches the result in a
 * function-local static. The schema is therefore walked only on the first call, and later calls
 * return the same vector.
 */
#include "utility/RequiredLanguageKeys.h"

#include "protocol/schema/Schema.h"

#include <algorithm>
#include <string_view>

namespace zep::testing_support {
namespace {

// Uses checked by kind alone leave number at zero, and detail points at an empty literal rather
// than being null, so a check can always read it as a C string.
constexpr LanguageKeyUse Text() { return {LanguageKeyKind::Text, "", 0}; }
// Message and FileDialog values hold several parts in one text, but the use records only the kind;
// the parts are read by whatever checks that kind.
constexpr LanguageKeyUse Message() { return {LanguageKeyKind::Message, "", 0}; }
constexpr LanguageKeyUse FileDialog() { return {LanguageKeyKind::FileDialog, "", 0}; }
// kinds: one letter per argument the caller passes: 'i' integer, 'f' floating point, 's' text.
constexpr LanguageKeyUse Format(const char* kinds) { return {LanguageKeyKind::Format, kinds, 0}; }
// A "|"-separated list of exactly count texts.
constexpr LanguageKeyUse List(int count) { return {LanguageKeyKind::List, "", count}; }
// A "|"-separated list of "value:text" items, values from 0 to maxValue, each once.
constexpr LanguageKeyUse ValueList(int maxValue) { return {LanguageKeyKind::ValueList, "", maxValue}; }

// Adds a key, or makes a key already there serve this use too: a list as long as the furthest item
// any value name takes, a value list whose values fit every field that names it.
void Require(std::vector<RequiredLanguageKey>& keys, std::string_view key, LanguageKeyUse use) {
    // Linear search by exact key text, so each call scans every key gathered so far. Nothing is
    // sorted, so keys keep the order in which they were first required.
    const auto known =
        std::find_if(keys.begin(), keys.end(), [key](const RequiredLanguageKey& k) { return k.key == key; });
    // A key not seen yet takes this use as it stands, including any count.
    if (known == keys.end()) {
        // The key text is copied into a std::string, so the entry does not depend on the lifetime
        // of the string_view passed in.
        keys.push_back({std::string(key), use});
    } else if (known->use.kind == LanguageKeyKind::Text) {
        // A Text entry is overwritten by any later use, whatever its kind. A key first met as a
        // caption and later read by a value name on item 3 ends as List(4), not Text.
        known->use = use; // a list asks more of the text than a caption does
    } else if (known->use.kind == use.kind && use.kind == LanguageKeyKind::List) {
        // Two list uses keep the longer requirement, because every item any value name reads must
        // exist: List(2) from item 1 and List(4) from item 3 give List(4), in either order.
        known->use.number = std::max(known->use.number, use.number);
    } else if (known->use.kind == use.kind && use.kind == LanguageKeyKind::ValueList) {
        // Two value-list uses keep the smaller highest value, so the list fits the narrowest
        // field: maxima 15 and 7 on one key leave ValueList(7). Any other pairing falls through
        // unchanged, so an existing non-Text use wins. A later Text request never downgrades a
        // List, and a Format already recorded is kept when a Message use arrives.
        known->use.number = std::min(known->use.number, use.number);
    }
}

// The keys the settings schema names: every field's caption (or one per element), the keys of its
// value names (a whole text, or a list of which each name takes one item), its value list and its
// unit.
std::vector<RequiredLanguageKey> SchemaKeys() {
    // Starts empty on each call. Require both appends and merges, so a key named by several fields
    // never reaches the result as separate entries.
    std::vector<RequiredLanguageKey> keys;
    // Fields are visited in the order AllFields yields them, which sets where each key first
    // appears in the result.
    for (const schema::Field& field : schema::AllFields()) {
        // An empty caption requests no key. Captions are plain Text, so a later list or value-list
        // use of the same key replaces them.
        if (!field.caption.empty()) Require(keys, field.caption, Text());
        // Each per-element caption becomes its own Text key, and elements sharing a key merge into
        // one entry.
        for (const std::string_view caption : field.captions) Require(keys, caption, Text());
        // Group names are captions too and are likewise skipped when empty.
        if (!field.group.empty()) Require(keys, field.group, Text());
        // Each value name is handled on its own, so several names on one field, or on different
        // fields, can raise the same list key to its furthest item.
        for (const schema::ValueName& name : field.names) {
            // A value name with an empty key reads no language text, so it adds nothing.
            if (name.key.empty()) continue;
            // A negative item means the name uses the whole text. Otherwise items count from zero,
            // so item 2 is the third text and asks for List(3).
            Require(keys, name.key, name.item < 0 ? Text() : List(name.item + 1));
        }
        // Only fields that name a value list request one. A list key can be shared by several
        // fields, which is why Require keeps the smallest highest value.
        if (!field.valueList.empty()) {
            // Maximum() becomes the highest value the list may hold, converted to int. If it
            // yields a fractional value, the cast drops the fraction, so 7.5 becomes 7.
            Require(keys, field.valueList, ValueList(static_cast<int>(field.Maximum())));
        }
        // Units are plain Text; a field without a unit has an empty key and requests nothing.
        if (!field.unit.key.empty()) Require(keys, field.unit.key, Text());
    }
    // Returned by value, which moves the local vector out rather than copying it.
    return keys;
}

// The keys no settings field names.
std::vector<RequiredLanguageKey> ListedKeys() {
    // Each entry is aggregate-initialised from a literal key and a use. The table is built fresh
    // on each call, and the cached initialiser is its only caller in this file. Format letters
    // give the count, order and kind of the caller's arguments: "sis" means text, integer, text.
    // List(9) asks for nine texts, and ValueList(15) allows values 0 through 15. These entries do
    // not pass through Require, so an entry repeated inside this table stays repeated.
    return {
        // Main form and messages
        {"IDC_BUTTON_CONNECT", Text()},
        {"IDC_BUTTON_SAVE", Text()},
        {"IDC_BUTTON_LOAD", Text()},
        {"IDC_BUTTON_FACTORYRESET", Text()},
        {"IDS_MSG_SEARCH", Text()},
        {"IDS_MSG_COMNOTFOUND", Text()},
        {"IDS_MSG_COMPERMISSION", Format("ssss")},
        {"IDS_MSG_COMREMOVED", Format("s")},
        {"IDS_MSG_TCPSEARCH", Text()},
        {"IDS_MSG_TCPNOTFOUND", Text()},
        {"IDS_MSG_ADDRESS_INVALID", Format("s")},
        {"IDS_MSG_ADDRESS_PORT", Format("s")},
        {"IDS_MSG_ADDRESS_HOST", Format("s")},
        {"IDS_MSG_ADDRESS_SOCKET", Format("s")},
        {"IDS_MSG_PORT_OPTION_INVALID", Format("s")},
        // Names for screen readers
        {"IDS_ACC_PORT_LIST", Text()},
        {"IDS_ACC_LANGUAGE", Text()},
        {"IDS_ACC_STEP_UP", Text()},
        {"IDS_ACC_STEP_DOWN", Text()},
        {"IDS_ACC_MAC_BYTE", Format("i")},
        {"IDS_ACC_INTERLOCK_PROJECTOR", Text()},
        {"IDS_ACC_SWITCHBOX_NUMBER", Text()},
        {"IDS_ACC_MODULE_LINK", Text()},
        {"IDS_ACC_MODULE_TYPE", Text()},
        {"IDS_ACC_FIRMWARE_PACKAGE", Text()},
        {"IDS_MSG_CONNECT", Text()},
        {"IDS_MSG_TCPCONNECTION", Text()},
        {"IDS_MSG_DISCONNECT", Text()},
        {"IDS_MSG_NOANSWER", Text()},
        {"IDS_MSG_FACTORYRESET_ASK", Message()},
        {"IDS_MSG_LANGUAGE_FALLBACK", Format("s")},
        {"IDS_MSG_LANGUAGE_UNUSABLE", Format("s")},
        {"IDS_MSG_FACTORYDATA_SUCCESS", Message()},
        {"IDS_MSG_FACTORYDATA_RESET_ASK", Message()},
        {"IDS_FWMSG_UPLOAD_COMPLETED", Message()},
        {"IDS_FWMSG_UPLOAD_FAILED", Message()},
        {"IDS_FWMSG_UPLOAD_ABANDONED", Message()},
        {"IDS_FWMSG_UPLOAD_DISCONNECTED", Message()},
        {"IDS_FWMSG_FILE_ERROR", Message()},
        {"IDS_FWMSG_FILE_METHOD", Message()},
        {"IDS_FWMSG_FILE_CHECKSUM", Message()},
        {"IDS_FWMSG_FILE_SYMLINK", Message()},
        {"IDS_FWMSG_FILE_FOLDER", Message()},
        {"IDS_FWMSG_FILE_NAMETOOLONG", Message()},
        {"IDS_FWMSG_UPLOAD_TOO_LONG", Message()},
        {"IDS_MSG_UPDATE_DATARESET", Message()},
        {"IDS_FWMSG_BACKUP_FAILED", Message()},
        {"IDS_FWMSG_RESTORE_ASK", Message()},
        {"IDS_FILTER", FileDialog()},
        {"IDS_FILTER_FWFILE", FileDialog()},
        {"IDS_FILTER_PROJ232", FileDialog()},
        {"IDS_MSG_PROJFILE_READ_ERROR", Message()},
        {"IDS_MSG_PROJFILE_CREATE_ERROR", Message()},
        {"IDS_FILTER_EXTPROTOCOL", FileDialog()},
        {"IDC_MSG_ENVFILE_ERROR", Message()},
        {"IDS_MSG_ENVFILE_OTHERDEVICE", Format("s")},
        {"IDS_MSG_ENVFILE_DAMAGED", Format("sis")},
        {"IDS_MSG_ENVFILE_NOSETTINGS", Format("s")},
        {"IDS_MSG_ENVFILE_UNREADABLE", Format("s")},
        {"IDS_MSG_ENVFILE_NOTAFILE", Format("s")},
        {"IDS_MSG_ENVFILE_TOOLARGE", Format("si")},
        {"IDS_MSG_ENVFILE_NOEND", Format("s")},
        {"IDS_MSG_ENVFILE_OTHERUNIT", Format("sii")},
        {"IDC_MSG_ENVFILE_ETH", Message()},
        {"IDS_MSG_ENVFILE_CREATE_ERROR", Message()},
        {"IDC_BUTTON_COMPARE", Text()},
        {"IDS_COMPARE_TITLE", Text()},
        {"IDS_COMPARE_TITLE_IMPORT", Text()},
        {"IDS_COMPARE_HEADING", Format("is")},
        {"IDS_COMPARE_HEADING_ONE", Format("s")},
        {"IDS_COMPARE_PAGE", Text()},
        {"IDS_COMPARE_SETTING", Text()},
        {"IDS_COMPARE_CONSOLE", Text()},
        {"IDS_COMPARE_FILE", Text()},
        {"IDS_COMPARE_IMPORT", Text()},
        {"IDS_COMPARE_CANCEL", Text()},
        {"IDS_COMPARE_CLOSE", Text()},
        {"IDS_MSG_ENVFILE_SAME", Message()},
        {"IDS_MSG_COMPARE_SAME", Message()},
        {"IDC_BUTTON_OPENFILE", Text()},
        {"IDC_BUTTON_SAVEFILE", Text()},
        {"IDC_BUTTON_SAVEFILEAS", Text()},
        {"IDS_TITLE_OFFLINE", Format("ss")},
        {"IDS_MSG_OFFLINE", Format("s")},
        {"IDS_OFFLINE_MODEL_TITLE", Text()},
        {"IDS_OFFLINE_MODEL_ASK", Format("s")},
        {"IDS_OFFLINE_MODEL_HDMI", Text()},
        {"IDS_OFFLINE_MODEL_NOHDMI", Text()},
        {"IDS_OFFLINE_MODEL_TLK3300", Text()},
        {"IDS_MSG_OFFLINE_UNSAVED", Format("s")},
        {"IDS_OFFLINE_DISCARD", Text()},
        {"IDS_MSG_OFFLINE_SAVE_ERROR", Message()},
        {"IDS_MSG_OFFLINE_WRITE", Message()},
        {"IDS_MSGBOX_KAVROWOL_NOTFOUND", Message()},
        {"IDS_MSGBOX_RTC_TIMESET", Message()},
        {"IDC_MSG_FACTORYDATA_SAVED", Text()},
        {"IDC_MSG_FACTORYDATA_UNUSED", Text()},

        // Setting values
        {"IDS_MSG_SECOND_START_CONNECT", Format("s")},
        {"IDS_TLK3300_SYSTEM", Text()},
        {"IDS_TLK3300_MODE", Text()},
        {"IDS_TLK3300_VOLUME", Text()},
        {"IDS_TLK3300_HDMI", Text()},
        {"IDS_TLK3300_PROJECTORS", Text()},
        {"IDS_TLK3300_MOTORS", Text()},
        {"IDS_TLK3300_POWER", Text()},
        {"IDS_TLK3300_INPUT", Text()},
        {"IDS_TLK3300_PICTURE", Text()},
        {"IDC_BUTTON_BUILDING", Text()},
        {"IDS_BUILDING_TITLE", Text()},
        {"IDS_BUILDING_LIST", Text()},
        {"IDS_BUILDING_LIST_NONE", Text()},
        {"IDS_BUILDING_OPEN_LIST", Text()},
        {"IDS_BUILDING_SAVE_LIST", Text()},
        {"IDS_BUILDING_BACKUPS", Text()},
        {"IDS_BUILDING_CHOOSE_FOLDER", Text()},
        {"IDS_BUILDING_JOBS", Text()},
        {"IDS_BUILDING_REFRESH", Text()},
        {"IDS_BUILDING_CANCEL", Text()},
        {"IDS_BUILDING_CONNECT", Text()},
        {"IDS_BUILDING_BACKUP", Text()},
        {"IDS_BUILDING_COMPARE", Text()},
        {"IDS_BUILDING_FIRMWARE", Text()},
        {"IDS_BUILDING_RESTORE", Text()},
        {"IDS_BUILDING_ADD", Text()},
        {"IDS_BUILDING_REMOVE", Text()},
        {"IDS_BUILDING_CSV", Text()},
        {"IDS_BUILDING_CLOSE", Text()},
        {"IDS_BUILDING_TIP_SELECTION", Text()},
        {"IDS_BUILDING_COLUMNS", List(9)},
        {"IDS_BUILDING_STATES", List(9)},
        {"IDS_BUILDING_CONNECTING", Text()},
        {"IDS_BUILDING_READING", Format("i")},
        {"IDS_BUILDING_BACKING_UP", Format("i")},
        {"IDS_BUILDING_UPLOADING", Format("i")},
        {"IDS_BUILDING_RESTORING", Format("i")},
        {"IDS_BUILDING_UPDATED", Text()},
        {"IDS_BUILDING_NO_BACKUP", Text()},
        {"IDS_BUILDING_SAME", Text()},
        {"IDS_BUILDING_DIFFER", Format("i")},
        {"IDS_BUILDING_DIFFER_ONE", Text()},
        {"IDS_BUILDING_STATUS_COUNT", Format("is")},
        {"IDS_BUILDING_STATUS_REFRESHING", Format("ii")},
        {"IDS_BUILDING_STATUS_REFRESHED", Format("ii")},
        {"IDS_BUILDING_STATUS_BACKED_UP", Format("iis")},
        {"IDS_BUILDING_STATUS_UPDATED", Format("ii")},
        {"IDS_BUILDING_STATUS_UPDATE_FAILED", Format("i")},
        {"IDS_BUILDING_STATUS_CANCELLED", Text()},
        {"IDS_BUILDING_STATUS_LIST_SAVED", Format("s")},
        {"IDS_BUILDING_STATUS_CSV_SAVED", Format("s")},
        {"IDS_BUILDING_MSG_LIST_UNREADABLE", Format("s")},
        {"IDS_BUILDING_MSG_SAVE_FAILED", Format("s")},
        {"IDS_BUILDING_MSG_FIRMWARE_ASK", Format("iss")},
        {"IDS_BUILDING_MSG_RESTORE_ASK", Format("ss")},
        {"IDS_BUILDING_MSG_UNSAVED", Text()},
        {"IDS_BUILDING_MSG_NO_ZEPCLI", Format("s")},
        {"IDS_BUILDING_MSG_COMPARE_NO_BACKUP", Text()},
        {"IDS_FILTER_DEVICELIST", FileDialog()},
        {"IDS_FILTER_CSV", FileDialog()},
        {"IDS_ACC_BUILDING_TABLE", Text()},
        {"IDS_ACC_BUILDING_JOBS", Text()},

        {"IDS_MSG_TIME_INVALID", Text()},
        {"IDS_VALUE_NOT_VALID", Format("s")},
        {"IDS_MSG_VALUE_NOT_VALID", Format("s")},

        // Tabs
        {"IDD_PAGESTARTUP", Text()},
        {"IDD_PAGEHDMI4", Text()},
        {"IDD_PAGEDEF", Text()},
        {"IDD_PAGETOUCHLCD", Text()},
        {"IDD_PAGENETWORK", Text()},
        {"IDD_PAGEMOTOR", Text()},
        {"IDD_PAGEPROJ", Text()},
        {"IDD_PAGEPROJ2", Text()},
        {"IDD_PAGESOUND", Text()},
        {"IDD_PAGEPROTOCOL", Text()},
        {"IDD_PAGEPROTOCOL2", Text()},
        {"IDD_PAGEEXT", Text()},
        {"IDD_PAGEUPDATE", Text()},

        // Start-up page
        {"IDC_PAGESTARTUP_HEADER", Text()},
        {"IDC_STATIC_AMP_DELAY2", Text()},
        {"IDC_STATIC_AUDIO", Text()},
        {"IDC_STATIC_USB", Text()},
        {"IDC_STATIC_SENSOR", Text()},

        // Power and PC control page
        {"IDC_PAGEDEF_HEADER", Text()},
        {"IDC_STATIC_STARTMODE", Text()},
        {"IDC_STATIC_STARTMODE1", Text()},
        {"IDC_STATIC_STARTMODE1_PON", Text()},
        {"IDC_STATIC_STARTMODE2", Text()},
        {"IDC_RADIO_STARTMODE2_MODESEL0", Text()},
        {"IDC_RADIO_STARTMODE2_MODESEL1", Text()},
        {"IDC_RADIO_STARTMODE2_MODESEL2", Text()},
        {"IDC_RADIO_STARTMODE2_MODESEL3", Text()},
        {"IDC_RADIO_STARTMODE2_MODESEL4", Text()},
        {"IDC_STATIC_STARTMODE2_PON", Text()},
        {"IDC_STATIC_STARTMODE_POF", Text()},
        {"IDC_STATIC_DCCTRL_ONTIME2", Text()},
        {"IDC_STATIC_DCCTRL_OFFTIME2", Text()},
        {"IDC_STATIC_PCCTRL", Text()},
        {"IDC_STATIC_PCCTRL_CARDTIME2", Text()},
        {"IDC_CHECK_PCCTRL_WOLENABLE", Text()},
        {"IDC_STATIC_PCCTRL_WOLOFF", Text()},
        {"IDC_STATIC_PCCTRL_WOLOFF2", Text()},
        {"IDC_STATIC_PCCTRL_WOLDESC1", Text()},
        {"IDC_STATIC_PCCTRL_WOLDESC2", Text()},

        // Touch LCD and schedules page
        {"IDC_PAGETOUCHLCD_HEADER", Text()},
        {"IDC_STATIC_LCDSTART", Text()},
        {"IDC_STATIC_LCDSTART_TIME_SEC", Text()},
        {"IDC_STATIC_LCDSTART_TIME_DESC", Text()},
        {"IDC_STATIC_LCDSTARTSAVER_TIME_SEC", Text()},
        {"IDC_STATIC_LCDSCRSAVER_TIME_MIN", Text()},
        {"IDC_STATIC_LCDCLOSESAVER_TIME_SEC", Text()},
        {"IDC_STATIC_INPUTLOSS_SYSTEMPWR_TIME", Text()},
        {"IDC_BUTTON_LCDPASSWD_CHANGE", Text()},
        {"IDC_BUTTON_LCDPASSWD_OK", Text()},
        {"IDC_BUTTON_LCDPASSWD_CANCEL", Text()},
        {"IDC_BUTTON_LCDSCRSAVER_TEST", Text()},
        {"IDC_STATIC_PWRSAVER", Text()},
        {"IDC_BUTTON_RTC_TIMESET", Format("iiiiii")},
        {"IDC_BUTTON_RTC_ENABLE", Text()},
        {"IDC_BUTTON_RTC_INIT", Text()},

        // Network page
        {"IDC_PAGENETWORK_HEADER", Text()},
        {"IDC_STATIC_KAVROMAC_DESC", Text()},
        {"IDC_BUTTON_NETWORK_SET", Text()},
        {"IDC_BUTTON_NETWORK_CANCEL", Text()},
        {"IDC_STATIC_HTTPMAN_DESC", Text()},
        {"IDC_STATIC_MONITOR_LINK", Text()},
        {"IDC_BUTTON_HTTPMAN_SET", Text()},
        {"IDC_BUTTON_HTTPMAN_CANCEL", Text()},
        {"IDC_STATIC_TCPMAN_DESC", Text()},
        {"IDC_BUTTON_TCPMAN_SET", Text()},
        {"IDC_BUTTON_TCPMAN_CANCEL", Text()},
        {"IDS_MSG_NETWORK_ADDRESS_INVALID", Format("s")},
        {"IDS_MSG_NETWORK_PORT_INVALID", Format("s")},
        {"IDS_MSG_NETWORK_TEXT_TOO_LONG", Format("sii")},

        // Motor page
        {"IDC_PAGEMOTOR_HEADER", Text()},
        {"IDC_STATIC_MOTOR_INTERLOCK_TEST1", Text()},
        {"IDC_STATIC_MOTOR_INTERLOCK_TEST2", Text()},
        {"IDC_STATIC_MOTOR_INTERLOCK_TEST3", Text()},
        {"IDC_STATIC_MOTOR_INTERLOCK_TEST4", Text()},
        {"IDC_STATIC_MOTOR_INTERLOCK_TEST5", Text()},
        {"IDC_STATIC_MOTOR_INTERLOCK_TEST6", Text()},
        {"IDC_BUTTON_MOTOR1_UP", Text()},
        {"IDC_BUTTON_MOTOR1_DOWN", Text()},
        {"IDC_BUTTON_MOTOR1_STOP", Text()},
        {"IDC_BUTTON_MOTOR2_UP", Text()},
        {"IDC_BUTTON_MOTOR2_DOWN", Text()},
        {"IDC_BUTTON_MOTOR2_STOP", Text()},
        {"IDC_STATIC_PROJON_INTERLOCK1", Text()},
        {"IDC_STATIC_PROJON_INTERLOCK2", Text()},
        {"IDC_STATIC_PROJOFF_INTERLOCK1", Text()},
        {"IDC_STATIC_PROJOFF_INTERLOCK2", Text()},

        // Extension module page
        {"IDC_PAGEEXT_HEADER", Text()},
        {"IDC_STATIC_MODULE", Text()},
        {"IDC_STATIC_MODULE_LINK_TXT", Text()},
        {"IDC_BUTTON_MODULE_FRESET", Text()},
        {"IDC_STATIC_MODULE_LINK", Text()},
        {"IDC_CHECK_MODULE_DOOR", Format("i")},
        {"IDC_BUTTON_MODULE_DOOR_UNLOCK", Text()},
        {"IDC_BUTTON_MODULE_DOOR_LOCK", Text()},
        {"IDC_CHECK_MODULE_LIGHT", Format("i")},
        {"IDC_BUTTON_MODULE_LIGHT_ON", Text()},
        {"IDC_BUTTON_MODULE_LIGHT_OFF", Text()},
        {"IDC_STATIC_EXTSW", Text()},
        {"IDC_STATIC_EXTSW1", Format("i")},
        {"IDS_TIP_LIGHT_MODULE_FAULT", Text()},
        {"IDS_TIP_SWITCHBOX_FAULT", Text()},

        // Projector pages
        {"IDC_PAGEPROJ_HEADER", Text()},
        {"IDC_STATIC_PIR_LONGTIME", Text()},
        {"IDC_PAGEPROJ_HEADER_FW", Text()},
        {"IDC_BUTTON_PROJ_FILEIMPORT", Text()},
        {"IDC_BUTTON_PROJ_FILEEXPORT", Text()},
        {"IDC_STATIC_PRS_PROTOCOL", Text()},
        {"IDC_STATIC_PRS_PON", Text()},
        {"IDC_STATIC_PRS_POFF", Text()},
        {"IDC_STATIC_PRS_IN1", Text()},
        {"IDC_STATIC_PRS_IN2", Text()},
        {"IDC_STATIC_PRS_IN3", Text()},
        {"IDC_STATIC_PRS_IN4", Text()},
        {"IDC_STATIC_PRS_CUT", Text()},
        {"IDC_STATIC_PRS_SHOW", Text()},
        {"IDC_STATIC_PRS_PWRCHECK", Text()},
        {"IDC_STATIC_PRS_PONCHECK", Text()},
        {"IDC_STATIC_PRS_POFFCHECK", Text()},
        {"IDC_STATIC_PRS_LAMPCHECK", Text()},
        {"IDC_STATIC_PRS_LAMPFORMAT", Text()},
        {"IDC_STATIC_PRS_LAMPHOURS", Text()},
        {"IDC_STATIC_PRS_RECV", Text()},
        {"IDC_STATIC_PRS_COMM", Text()},
        {"IDC_STATIC_PRS_TXWAIT2", Text()},
        {"IDC_STATIC_PRS_RXTIME2", Text()},
        {"IDC_STATIC_PRS_PWRCHECKTIME2", Text()},
        {"IDC_STATIC_PRS_LAMPCHECKTIME2", Text()},
        {"IDC_STATIC_PRS_IMATCH", Text()},
        {"IDC_GROUP_PIR_REMOCON", Text()},
        {"IDC_BUTTON_PIR_CLEAR", Text()},
        {"IDS_MSG_PIR_CLEAR_ALL", Message()},
        {"IDC_LIST_PIR_DATA_HDR", List(8)},
        {"IDC_LIST_PIR_DATA_RAW", List(8)},
        {"IDC_LIST_PIR_DATA_SEC", Text()},
        {"IDC_STATIC_PIR_TERMTIME2", Text()},
        {"IDC_BUTTON_PIR_SAVE", Text()},
        {"IDC_BUTTON_PIR_DELETE", Text()},
        {"IDC_BUTTON_PIR_TEST", Text()},
        {"IDC_STATIC_PIR_IMATCH", Text()},
        {"IDC_STATIC_PIR_SET", Text()},
        {"IDC_STATIC_PIR_OFFSET2", Text()},
        {"IDC_STATIC_PIR_DUTY2", Text()},
        {"IDC_STATIC_PIR_TXWAIT2", Text()},

        // External protocol pages
        {"IDC_PAGEPROTOCOL_HEADER", Text()},
        {"IDC_STATIC_PROTOCOL_TEST", Text()},
        {"IDC_BUTTON_PROTOCOL_FILEOPEN", Text()},
        {"IDC_STATIC_PROTOCOL", Format("i")},
        {"IDC_STATIC_PROTOCOL_DATAHELP", Text()},
        {"IDS_MSG_EXTPROTOCOL_OPENFAIL", Message()},

        // HDMI page
        {"IDC_PAGEHDMI4_HEADER", Text()},
        {"IDC_STATIC_HDMI4_MODE01", List(5)},
        {"IDC_STATIC_HDMI4_MODE10", List(4)},
        {"IDC_STATIC_HDMI4_AUDIO2", Text()},
        {"IDC_STATIC_HDMI4_AUDIOPORT", Text()},
        {"IDC_COMBO_HDMI4_AUDIOPORT", List(3)},
        {"IDC_STATIC_HDMI4_EDID_E4", Text()},
        {"IDC_RADIO_HDMI4_EDID_E4", List(4)},
        {"IDC_STATIC_HDMI4_EDID_D1", Text()},
        {"IDC_RADIO_HDMI4_EDID_D1", List(4)},
        {"IDC_STATIC_HDMI4_EDID_AT", Text()},
        {"IDC_RADIO_HDMI4_EDID_AT", List(4)},
        {"IDC_STATIC_HDMI_EDID1", Text()},
        {"IDC_COMBO_HDMI_EDID_A0", ValueList(15)},
        {"IDC_COMBO_HDMI_EDID_E1", ValueList(15)},
        {"IDC_COMBO_HDMI_EDID_E2", ValueList(15)},
        {"IDC_COMBO_HDMI_EDID_43", ValueList(15)},

        // Controller test page
        {"IDC_PAGETLK3300_HEADER", Text()},

        // Sound page
        {"IDC_PAGESOUND_HEADER", Text()},
        {"IDC_CHECK_SOUNDSET01", Text()},
        {"IDC_CHECK_SOUNDSET02", Text()},
        {"IDC_CHECK_SOUNDSET03", Text()},
        {"IDC_CHECK_SOUNDSET04", Text()}, // MIC#1 and MIC#2: the schema's equaliser groups
        {"IDC_STATIC_VOLUME_MUTE", Text()},
        {"IDC_STATIC_SOUND_LIVE", Format("i")},
        {"IDC_STATIC_SOUND_LIVE_MUTED", Format("i")},
        {"IDC_SUBGEQ_STATIC_BAND", Text()},
        {"IDC_SUBPEQ_STATIC_BAND", Text()},
        {"IDC_SUBPEQ_LIST_BAND_HDR", List(4)},
        {"IDC_SUBPEQ_BUTTON_DEFAULT", Text()},
        {"IDC_SUBPEQ_BUTTON_FLATTEN", Text()},
        {"IDC_SUBPEQ_STATIC_HINT", Text()},

        // Update page
        {"IDC_PAGEUPDATE_HEADER", Text()},
        {"IDC_STATIC_SYSINFO1", Text()},
        {"IDC_STATIC_SYSINFO2", Format("siiii")},
        {"IDC_STATIC_SYSINFO3", Format("siiiii")},
        {"IDC_STATIC_SYSINFO4", Format("siiiii")},
        {"IDC_STATIC_FWUPDATE1", Text()},
        {"IDC_STATIC_FWUPDATE2", Text()},
        {"IDC_STATIC_FWUPDATE3", Text()},
        {"IDC_BUTTON_FWFILE", Text()},
        {"IDC_BUTTON_FWUPDATE", Text()},
        {"IDC_BUTTON_FWUPDATE_CHECK", Text()},
        {"IDC_PROGRESS_FWPROC1", Text()},
        {"IDC_PROGRESS_FWPROC2", Format("i")},
        {"IDS_FWMSG_BACKUP_SAVED", Format("s")},
        {"IDS_FWMSG_BACKUP_NONE", Text()},
        {"IDC_STATIC_HDMIFRESET", Text()},
        {"IDC_BUTTON_HDMIFRESET", Text()},
        {"IDC_STATIC_HDMIFRESET1", Text()},
        {"IDC_BUTTON_FACTORYDATA_SAVE", Text()},
        {"IDC_BUTTON_FACTORYDATA_CLEAR", Text()},
        {"IDC_BUTTON_FACTORYDATA_RESET", Text()},
        {"IDC_STATIC_COMMCONF", Text()},
        {"IDC_STATIC_COMMCONF_COLUMNS", List(5)},
        {"IDC_BUTTON_COM_APPLY", Text()},
    };
}

} // namespace

// Callers get a const reference, so they can read the table but not change it.
const std::vector<RequiredLanguageKey>& RequiredLanguageKeys() {
    // A function-local static is initialised on the first call only, and C++ makes that
    // initialisation thread-safe. Every call returns a reference to the same vector, which stays
    // valid until program exit.
    static const std::vector<RequiredLanguageKey> keys = [] {
        // Hand-kept entries come first, so for a key also named by the schema the listed use
        // appears before the derived one.
        std::vector<RequiredLanguageKey> all = ListedKeys();
        // The schema walk runs here, inside the one-time initialiser, and nowhere else.
        const std::vector<RequiredLanguageKey> named = SchemaKeys();
        // The two parts are concatenated, not merged through Require, so a key present in both
        // keeps one entry per part.
        all.insert(all.end(), named.begin(), named.end());
        return all;
    }();
    return keys;
}

} // namespace zep::testing_support
