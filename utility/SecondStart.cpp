/*
 * Encodes a second start's wish as a short text request, and in the running instance acts on it.
 * "SHOW" only raises the window. "CONNECT <address>" raises the window and may switch the main
 * form to that console, asking the user first when a console or file is in use.
 */
#include "utility/SecondStart.h"

#include "common/DebugLog.h"
#include "utility/Language.h"
#include "utility/MainForm.h"

#include <QMessageBox>

namespace zep {
namespace {

constexpr const char* kShow = "SHOW";
constexpr const char* kConnect = "CONNECT ";

} // namespace

QByteArray SecondStartRequest(const QString& address) {
    // An address made only of blanks counts as none and gives "SHOW".
    const QString trimmed = address.trimmed();
    return trimmed.isEmpty() ? QByteArray(kShow) : QByteArray(kConnect) + trimmed.toUtf8();
}

SecondStart::SecondStart(MainForm& form, std::function<void()> raise, std::function<bool(const QString&)> ask)
    : form_(form), raise_(std::move(raise)), ask_(std::move(ask)) {
    if (!ask_) {
        ask_ = [this](const QString& address) {
            return QMessageBox::question(form_.window(), form_.window()->windowTitle(),
                                         LangFormat("IDS_MSG_SECOND_START_CONNECT", address),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
        };
    }
}

bool SecondStart::Handle(const QByteArray& request) {
    // This is a whole-request match: "SHOW " with a trailing blank is neither form and is refused.
    if (request == kShow) {
        DebugLog(true, "SHOW: the window comes to the front\n");
        raise_();
        return true;
    }
    if (!request.startsWith(kConnect)) return false;
    const QString address = QString::fromUtf8(request.mid(static_cast<qsizetype>(qstrlen(kConnect)))).trimmed();
    raise_();
    // An empty address, or the console already in use, needs nothing beyond the raised window; the
    // result is still true because the request was known.
    if (address.isEmpty() || form_.NetworkAddressInUse() == address) return true;
    DebugLog(true, "a second start asks for the console at %s\n", address.toUtf8().constData());
    // Nothing in use: connect as the start would have. Otherwise the user decides.
    const bool inUse = form_.Function().IsDeviceReady() || form_.IsOffline() || !form_.MayGoOffline();
    if (inUse && !ask_(address)) return true;
    form_.ConnectTo(address);
    return true;
}

} // namespace zep
