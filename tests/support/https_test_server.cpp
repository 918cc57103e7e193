/*
 * Serves canned answers over HTTPS on the loopback address, with a certificate made at run time. A
 * test makes the certificate, builds the server with it, calls listen and only then asks for the
 * base URL, since the port is known only from that point. Each connection carries one request: its
 * path is recorded, looked up in the table of responses and answered in full or cut short on
 * purpose. A second server accepts connections and never says a word, for clients that must time
 * out.
 */
#include "https_test_server.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace zirn::testing {

namespace {

// Lets the given writer fill a memory BIO and returns the text. The data pointer belongs to the
// BIO, so the bytes are copied before it is freed on return.
QByteArray pemOf(auto write) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  write(bio.get());
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  return QByteArray(data, int(length));
}

void addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is passed as both issuer and subject, because it signs itself.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!extension) throw std::runtime_error("test certificate extension");
  // Adds a copy at the end of the list, so the extension made here still has to be freed.
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

QByteArray reasonFor(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    default: return "Status";
  }
}

}  // namespace

// The signature covers all other fields, so signing comes last; anything set after it would make
// the certificate invalid.
TestCertificate makeTestCertificate() {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"),
                                                           EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  if (!key || !cert) throw std::runtime_error("test certificate");
  // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Starts an hour in the past, so a small clock difference does not make it not yet valid; it
  // ends after a day.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  // Points into the certificate, which keeps ownership; the same name then serves as issuer.
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
  // Clients compare an address in a URL with the IP entries here, and baseUrl uses 127.0.0.1.
  addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) throw std::runtime_error("test certificate signing");

  TestCertificate made;
  made.certificatePem = pemOf([&](BIO* bio) { PEM_write_bio_X509(bio, cert.get()); });
  made.certificate = QSslCertificate(made.certificatePem, QSsl::Pem);
  made.key = QSslKey(pemOf([&](BIO* bio) {
                       PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
                     }),
                     QSsl::Ec, QSsl::Pem);
  return made;
}

HttpsTestServer::HttpsTestServer(const TestCertificate& certificate) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(certificate.certificate);
  tls.setPrivateKey(certificate.key);
  // Clients are not asked for a certificate of their own.
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);
  server_.setSslConfiguration(tls);
  connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) serve(static_cast<QSslSocket*>(socket));
  });
}

// No port is given, so the system picks a free one.
bool HttpsTestServer::listen() { return server_.listen(QHostAddress::LocalHost); }

void HttpsTestServer::close() { server_.close(); }

QUrl HttpsTestServer::baseUrl() const {
  return QUrl(QString("https://127.0.0.1:%1").arg(server_.serverPort()));
}

void HttpsTestServer::serve(QSslSocket* socket) {
  connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
  // Collects the request across reads; it is freed with the socket, whose destruction follows the
  // disconnect.
  auto* received = new QByteArray;
  connect(socket, &QObject::destroyed, [received] { delete received; });
  connect(socket, &QSslSocket::readyRead, this, [this, socket, received] {
    received->append(socket->readAll());
    const qsizetype end = received->indexOf("\r\n\r\n");
    // A request may come in pieces; nothing is answered before the blank line that ends its
    // header.
    if (end < 0) return;
    // "GET /a HTTP/1.1" splits into three parts, and part 1 is the path "/a".
    const QList<QByteArray> request_line = received->left(received->indexOf("\r\n")).split(' ');
    received->clear();
    const QString path = request_line.size() >= 2 ? QString::fromLatin1(request_line[1]) : QString();
    requests << path;
    const TestResponse response = responses_.value(path, TestResponse{404, "not here", -1});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reasonFor(response.status) +
                      "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                      QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    // The header has promised the full length. With a body of 100 bytes and stallAfter 10, the
    // client gets 10 and waits for 90 on an open connection.
    if (response.stallAfter >= 0) {
      socket->write(head + response.body.left(response.stallAfter));
      return;  // and nothing more
    }
    socket->write(head + response.body);
    // Qt closes the socket only after the pending bytes are written.
    socket->disconnectFromHost();
  });
}

// Plain TCP behind an https address: the client connects, but its TLS handshake never gets a
// reply. The sockets are kept and left open.
SilentServer::SilentServer() {
  server_.listen(QHostAddress::LocalHost);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      ++connections;
      kept_ << socket;
    }
  });
}

QUrl SilentServer::baseUrl() const { return QUrl(QString("https://127.0.0.1:%1").arg(server_.serverPort())); }

}  // namespace zirn::testing
