#pragma once
// The agent's texts, in English and Korean; the user-interface language picks one (QLocale()).

#include <QString>

namespace zep {

enum AgentTextId : int {
    kTextNone = 0,
    kTextAutostartFailed = 202, // message and, after its last line break, the caption
    kTextPopupRequested = 310,
    kTextPopupCountdown = 311, // takes the seconds (%1)
    kTextPopupClickToCancel = 312,
    kTextConnected = 314,
    kTextShutDownRequested = 315,
    kTextSearching = 316,
    kTextNotFound = 317,
    kTextConnectionLost = 318,
    kTextAdapterMissing = 319,
    kTextCancelledByUser = 320,
    kTextPowerOffRefused = 321,  // popup line 2 while the power-off is refused; takes the reason (%1)
    kTextPowerOffAccepted = 322, // popup line 2 once the power-off is under way
};

// The text of this id in the current language; empty for an id without a text.
QString AgentText(int id);

// Text 311 with the seconds filled in.
QString CountdownText(int seconds);

} // namespace zep
