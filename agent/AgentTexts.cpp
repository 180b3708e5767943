/*
 * Maps each AgentTextId to an English and a Korean UTF-8 string and returns the Korean one only
 * when the current QLocale language is Korean. The table is a function-local static built on first
 * use, so lookups need no setup call. CountdownText fills the countdown text's %1 with the
 * seconds.
 */
#include "agent/AgentTexts.h"

#include <QLocale>

#include <map>

namespace zep {
namespace {

// Both members point to UTF-8 string literals, which are decoded with fromUtf8 only when a text is
// asked for.
struct Texts {
    const char* english;
    const char* korean;
};

// kTextNone and any other id without an entry are absent from the map, so they read as empty text.
const std::map<int, Texts>& Table() {
    static const std::map<int, Texts> table{
        {kTextAutostartFailed,
         {"The power control program is not registered to start with the desktop.\n\n"
          "To switch this computer on and off with Wake-on-LAN, the power control program must start "
          "with the desktop.\n\nTo fix this, install the configuration utility again.\nKAVRO-WOL",
          "전원제어 프로그램이 시작프로그램에 등록되어 있지 않습니다.\n\nWOL 기능으로 컴퓨터 전원제어를 하려면 "
          "전원제어 프로그램이 윈도우 시작프로그램에 등록되어있어야 합니다.\n\n이 문제를 해결하려면 환경설정 "
          "프로그램을 다시 설치해 주십시오.\nKAVRO-WOL"}},
        {kTextPopupRequested,
         {"The controller has requested to shut down the computer.", "컨트롤러에서 컴퓨터 종료를 요청했습니다."}},
        {kTextPopupCountdown, {"It is shutting down in %1 second(s).", "%1초 후에 컴퓨터를 종료합니다."}},
        {kTextPopupClickToCancel,
         {"If you do not want to shut down your computer, click here.",
          "컴퓨터를 종료하지 않으려면 여기를 클릭하십시오."}},
        {kTextConnected,
         {"Connected to the power control console.", "전원제어용 컨트롤러와 정상적으로 연결되었습니다."}},
        {kTextShutDownRequested,
         {"The power control console has asked to shut down this computer. It will shut down shortly.",
          "전원제어용 컨트롤러에서 컴퓨터를 종료를 요청했습니다.  잠시후, 컴퓨터를 종료합니다."}},
        {kTextSearching, {"Searching for the power control console...", "전원제어용 컨트롤러를 검색하는 중..."}},
        {kTextNotFound,
         {"The power control console cannot be found. Please set up the power control console.",
          "전원제어용 컨트롤러를 찾을 수 없습니다.  전원제어용 컨트롤러를 설정해 주십시오."}},
        {kTextConnectionLost,
         {"The connection to the power control console was lost. Please check the power control console.",
          "전원제어용 컨트롤러와 연결이 해제 되었습니다.  전원제어용 컨트롤러를 확인해 주십시오."}},
        {kTextAdapterMissing,
         {"The network adapter set in the power control console is not in this computer. Please set up the "
          "power control console again.",
          "전원제어용 컨트롤러에 설정된 네트워크 어댑터를 찾을 수 없습니다.  전원제어용 컨트롤러를 다시 설정해 "
          "주십시오."}},
        {kTextCancelledByUser,
         {"The user cancelled shutting down the computer.", "사용자에의해 컴퓨터 종료가 취소되었습니다."}},
        {kTextPowerOffRefused,
         {"Switching off was refused, trying again: %1", "컴퓨터 종료가 거부되어 다시 시도합니다: %1"}},
        {kTextPowerOffAccepted, {"The computer is switching off now.", "지금 컴퓨터를 종료합니다."}},
    };
    return table;
}

} // namespace

QString AgentText(int id) {
    const auto found = Table().find(id);
    if (found == Table().end()) return {};
    // The default locale is checked on every call, so a change to it takes effect on the next
    // lookup.
    const bool korean = QLocale().language() == QLocale::Korean;
    return QString::fromUtf8(korean ? found->second.korean : found->second.english);
}

// With seconds = 5, the English text becomes "It is shutting down in 5 second(s).".
QString CountdownText(int seconds) { return AgentText(kTextPopupCountdown).arg(seconds); }

} // namespace zep
