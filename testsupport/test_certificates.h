// A certificate authority and a server certificate signed by it, made fresh
// for a test (RSA 2048, valid for a day), so that wss tests trust exactly
// what they made.
#pragma once

#include <string>

namespace TestSupport {

struct TestCertificates {
  std::string caCertificatePem;
  std::string serverCertificatePem;
  std::string serverKeyPem;
};

// The server certificate names `host` (an IP address or a DNS name) in its
// subject alternative names.
TestCertificates MakeTestCertificates(const std::string& host);

}  // namespace TestSupport
