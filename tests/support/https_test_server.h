#pragma once
// A small HTTPS server for tests, on 127.0.0.1, with a certificate made at
// run time; and a server that accepts and never answers.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

namespace zirn::testing {

// A self-signed certificate for 127.0.0.1 and localhost (EC P-256).
struct TestCertificate {
  QSslCertificate certificate;
  QSslKey key;
  QByteArray certificatePem;
};
TestCertificate makeTestCertificate();

struct TestResponse {
  int status = 200;
  QByteArray body;
  // Sends the headers (with the full length) and this many body bytes, then
  // nothing more; -1 sends everything.
  qint64 stallAfter = -1;
};

class HttpsTestServer : public QObject {
  Q_OBJECT
 public:
  explicit HttpsTestServer(const TestCertificate& certificate);

  bool listen();
  void close();
  QUrl baseUrl() const;

  // Paths not set answer 404.
  void respond(const QString& path, TestResponse response) { responses_[path] = std::move(response); }
  void forget(const QString& path) { responses_.remove(path); }

  // The request paths, in order of arrival.
  QStringList requests;

 private:
  void serve(QSslSocket* socket);

  QSslServer server_;
  QMap<QString, TestResponse> responses_;
};

// Accepts connections and never says a word, not even the TLS handshake.
class SilentServer : public QObject {
  Q_OBJECT
 public:
  SilentServer();
  QUrl baseUrl() const;
  int connections = 0;

 private:
  QTcpServer server_;
  QList<QTcpSocket*> kept_;
};

}  // namespace zirn::testing
