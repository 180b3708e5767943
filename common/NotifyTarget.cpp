/*
 * Gives each message name one id for the whole process and builds the programs' message table
 * once. RegisterMessage looks names up in a single map under a mutex, so threads agree on ids.
 * Messages registers its names in field order on its first call.
 */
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
    // Ids count up from 0xC000 in registration order: the first new name gets 0xC000, the third
    // 0xC002.
    const MessageId id = 0xC000 + static_cast<MessageId>(registered.size());
    registered.emplace(std::string(name), id);
    return id;
}

const RegisteredMessages& Messages() {
    static const RegisteredMessages messages{
        RegisterMessage("serialBytesReceived"), RegisterMessage("serialTimeout"),
        RegisterMessage("consoleReply"),        RegisterMessage("consoleTimeout"),
        RegisterMessage("udpBytesReceived"),    RegisterMessage("udpTimeout"),
        RegisterMessage("agentReload"),         RegisterMessage("agentReply"),
        RegisterMessage("agentTimeout"),        RegisterMessage("downloadProgress"),
    };
    return messages;
}

} // namespace zep
