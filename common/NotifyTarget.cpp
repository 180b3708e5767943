#include "common/NotifyTarget.h"

#include <map>
#include <mutex>
#include <string>

namespace zep {

MessageId RegisterMessage(std::string_view name) {
    static std::mutex lock;
    static std::map<std::string, MessageId, std::less<>> registered;
    std::lock_guard guard(lock);
    const auto found = registered.find(name);
    if (found != registered.end()) return found->second;
    const MessageId id = 0xC000 + static_cast<MessageId>(registered.size());
    registered.emplace(std::string(name), id);
    return id;
}

const RegisteredMessages& Rwm() {
    static const RegisteredMessages messages{
        RegisterMessage("RWM_SERIALPORT__RXDATA"),   RegisterMessage("RWM_SERIALPORT__RXTIMEOUT"),
        RegisterMessage("RWM_KAVROHFUNC__RXDATA"),   RegisterMessage("RWM_KAVROHFUNC__RXTIMEOUT"),
        RegisterMessage("RWM_KAVROHCOMM__RXDATA"),   RegisterMessage("RWM_KAVROHCOMM__RXTIMEOUT"),
        RegisterMessage("RWM_KAVROHSOCK__RXDATA"),   RegisterMessage("RWM_KAVROHSOCK__RXTIMEOUT"),
        RegisterMessage("RWM_KAVROWOL__RELOAD"),     RegisterMessage("RWM_SOCKKAVROWOL__RXDATA"),
        RegisterMessage("RWM_SOCKKAVROWOL__RXTIMEOUT"), RegisterMessage("UWM_INETFILE_MESSAGE"),
    };
    return messages;
}

} // namespace zep
