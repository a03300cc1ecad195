// Reading the text of a URL within bounds of time and size: http and https with our own small client on the
// GUI thread's event loop, regular files on a helper thread. No hidden thread, header or buffer may outgrow
// the bounds, however the server or the file system behaves.
#pragma once

#include "central_settings.h"

#include <QByteArray>
#include <QUrl>

#include <string>

struct CentralDownloadLimits {
    int timeoutMs = 5000;            // the whole fetch, from its start to the last byte
    long long maxBytes = 256 * 1024; // the text; a longer one is refused
    int maxHeaderBytes = 16 * 1024;  // the status line and header lines of one answer
};

// The text at the URL, whole, in body: CSR_OK. CSR_URL_NOT_OPENED when there was no usable answer (no
// connection, no answer in time, an answer other than a success, a file that cannot be read); CSR_EXCEPTION
// when a success began but its text did not arrive whole within the bounds. For http and https the agent
// name is sent as the user agent and the *_proxy variables of the environment choose a proxy.
enum_central_result FetchCentralText(const QUrl& url, const std::string& agent,
                                     const CentralDownloadLimits& limits, QByteArray* body);
