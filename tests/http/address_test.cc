#include "http/address.h"

#include <gtest/gtest.h>

namespace duvra {
namespace {

Address Parsed(std::string_view text) {
  const ParsedAddress parsed = ParseAddress(text);
  EXPECT_TRUE(parsed.ok()) << text << ": " << parsed.failure().message;
  return parsed.ok() ? parsed.address() : Address{};
}

TEST(AddressTest, TakesHostPortAndTargetApart) {
  struct Case {
    const char* text;
    const char* host;
    int port;
    const char* target;
  } cases[] = {
      {"http://example.com", "example.com", 80, "/"},
      {"http://example.com/", "example.com", 80, "/"},
      {"http://example.com:8080/a/b.html", "example.com", 8080, "/a/b.html"},
      {"HTTPS://example.com/x", "example.com", 443, "/x"},
      {"http://user:secret@example.com/p", "example.com", 80, "/p"},
      {"http://example.com/p?q=1&r=%20#frag", "example.com", 80, "/p?q=1&r=%20"},
      {"http://example.com#top", "example.com", 80, "/"},
      {"http://example.com?x=1", "example.com", 80, "/?x=1"},
      {"http:\\\\example.com\\dir\\page.htm", "example.com", 80, "/dir/page.htm"},
      {"http://[::1]:81/v6", "[::1]", 81, "/v6"},
      {"http://example.com:/empty-port", "example.com", 80, "/empty-port"},
      {"ftp://example.com:21/odd", "example.com", 21, "/odd"},
  };
  for (const Case& c : cases) {
    const Address a = Parsed(c.text);
    EXPECT_EQ(a.host, c.host) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
    EXPECT_EQ(a.target, c.target) << c.text;
  }
}

TEST(AddressTest, RefusesUnknownSchemesWithoutPortAndBadPorts) {
  EXPECT_EQ(ParseAddress("ftp://example.com/x").failure().kind, FailureKind::kUnknownProtocol);
  EXPECT_EQ(ParseAddress("example.com/x").failure().kind, FailureKind::kUnknownProtocol);
  for (const char* bad : {"http://h:0/", "http://h:65536/", "http://h:8o/", "http://h:123456/"}) {
    EXPECT_EQ(ParseAddress(bad).failure().kind, FailureKind::kBadAddress) << bad;
  }
}

TEST(AddressTest, ResolverHostDropsIpv6Brackets) {
  EXPECT_EQ(ResolverHost("[::1]"), "::1");
  EXPECT_EQ(ResolverHost("example.com"), "example.com");
}

}  // namespace
}  // namespace duvra
