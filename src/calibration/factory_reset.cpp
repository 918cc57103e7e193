/*
 * Delegates the whole exchange to the shared write-and-drop helper, passing it limits of 600 bytes
 * and 100 ms for the answer.
 */
#include "calibration/factory_reset.h"

#include "calibration/answer_dropping_write.h"
#include "serial/settings_commands.h"

namespace zirn {

namespace {
constexpr int kAnswerBytes = 600;
constexpr int kAnswerTimeoutMs = 100;
}  // namespace

QCoro::Task<> resetToFactoryDefaults(DeviceSession& session) {
  co_await writeAloneDroppingAnswer(session, commands::factoryReset(), kAnswerBytes, kAnswerTimeoutMs);
}

}  // namespace zirn
