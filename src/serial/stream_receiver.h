#pragma once
// Where the link's chunks go: through the stream decoder into the state,
// then to whoever follows the samples.

#include <QByteArray>
#include <QObject>

namespace zirn {

struct AppState;

class StreamReceiver : public QObject {
  Q_OBJECT
 public:
  explicit StreamReceiver(AppState& state, QObject* parent = nullptr) : QObject(parent), state_(state) {}

  void receive(const QByteArray& chunk);

 private:
  AppState& state_;
};

}  // namespace zirn
