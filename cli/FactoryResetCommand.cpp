// zep-cli factory-reset: asks the console to return to its factory settings, as the utility's
// factory reset button does, and says whether the console carried it out.

#include "cli/CliCommand.h"
#include "cli/ConsoleConnection.h"
#include "cli/StatusLine.h"

#include "protocol/CommandCatalogue.h"
#include "protocol/ConfigTransfer.h"

#include <cstdio>

namespace zep::cli {
namespace {

constexpr auto kAnswerWait = std::chrono::seconds(10);
// The answer is posted just after the request leaves the link's queue.
constexpr auto kAnswerOnItsWay = std::chrono::milliseconds(500);

int RunFactoryReset(const Arguments& arguments) {
    if (!arguments.empty()) {
        std::fprintf(stderr, "zep-cli factory-reset: takes no arguments (see --help)\n");
        return kExitUsage;
    }
    ConsoleConnection connection;
    StatusLine status;
    if (const int result = ConnectForCommand("factory-reset", connection, status); result != kExitOk) return result;
    bool carriedOut = false;
    connection.SetReplySink([&carriedOut](uint8_t messageNumber, int64_t value) {
        if (messageNumber == kMsgSystemCommand && (value & kFactoryDataResultBit) != 0) carriedOut = true;
    });
    const int givenUpBefore = connection.GivenUpCount();
    status.Status("resetting the console to its factory settings");
    const bool queued = FactoryReset(connection.Function()) == 1;
    const bool answered = queued && connection.WaitUntilQueueEmpty(kAnswerWait) &&
                          connection.GivenUpCount() == givenUpBefore;
    if (answered) connection.Host().PumpUntil([&carriedOut] { return carriedOut; }, kAnswerOnItsWay);
    connection.SetReplySink(nullptr);
    connection.Close();
    status.Finish();
    if (carriedOut) {
        std::printf("the console has carried out the factory reset\n");
        return kExitOk;
    }
    std::fprintf(stderr, "zep-cli factory-reset: %s\n",
                 answered ? "the console answered without carrying out the factory reset"
                          : "the console did not answer the factory reset");
    return kExitFailed;
}

} // namespace

ZEP_CLI_COMMAND_NAMED(factory_reset, "factory-reset", "factory-reset",
                      "Connect and reset the console to its factory settings", RunFactoryReset);

} // namespace zep::cli
