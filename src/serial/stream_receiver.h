#pragma once
// Where the link's chunks go: through the stream decoder into the state,
// then to whoever follows the samples (the CSV logger, a calibration's
// collection):
//
//   connect(&session.stream, &StreamReceiver::samplesDecoded, this,
//           [](const std::vector<Sample>& samples) { ... });

#include "serial/stream_decoder.h"

#include <QByteArray>
#include <QObject>

#include <vector>

namespace zirn {

struct AppState;

class StreamReceiver : public QObject {
  Q_OBJECT
 public:
  explicit StreamReceiver(AppState& state, QObject* parent = nullptr) : QObject(parent), state_(state) {}

  // Decodes the chunk by the sensor's settings as the state has them,
  // applies what was found, then announces the completed samples.
  void receive(const QByteArray& chunk);
  // The next chunk starts a new stream (see StreamDecoder::reset).
  void reset() { decoder_.reset(); }

  const StreamDecoder& decoder() const { return decoder_; }

 signals:
  // The samples one chunk completed, in order, after they were applied.
  void samplesDecoded(const std::vector<zirn::Sample>& samples);

 private:
  AppState& state_;
  StreamDecoder decoder_;
};

}  // namespace zirn
