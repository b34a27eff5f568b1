#include <gtest/gtest.h>

#include "platform/NetworkStatus.h"
#include "platform/fake/FakeNetworkStatus.h"

namespace {

const std::string kV4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

std::string V4(const std::string& iface, const std::string& destination, const std::string& flags,
               const std::string& mask = "00000000")
{
    return iface + "\t" + destination + "\t00000000\t" + flags + "\t0\t0\t0\t" + mask + "\t0\t0\t0\n";
}

std::string V6(const std::string& destination, const std::string& prefix, const std::string& flags,
               const std::string& iface)
{
    return destination + " " + prefix +
           " 00000000000000000000000000000000 00 00000000000000000000000000000000 00000100 00000001 00000000 " +
           flags + "     " + iface + "\n";
}

const std::string kV6LinkLocal = V6("fe800000000000000000000000000000", "40", "00000001", "eth0") +
                                 V6("fe8000000000000000fc00fffe000001", "80", "80200001", "eth0") +
                                 V6("ff000000000000000000000000000000", "08", "00000001", "eth0") +
                                 V6("00000000000000000000000000000001", "80", "80200001", "lo") +
                                 V6("00000000000000000000000000000000", "00", "00200200", "lo");

TEST(LinuxNetworkStatusTest, DecidesOnRoutesThroughInterfacesThatAreUp)
{
    const std::set<std::string> eth0Up{"eth0"};
    const struct {
        const char* name;
        std::string v4;
        std::string v6;
        std::set<std::string> up;
        bool connected;
    } cases[] = {
        {"IPv4 default route", kV4Header + V4("eth0", "00000000", "0003"), "", eth0Up, true},
        {"IPv4 local network only", kV4Header + V4("eth0", "0001A8C0", "0001", "00FFFFFF"), "", eth0Up, true},
        {"interface down", kV4Header + V4("eth0", "00000000", "0003"), "", {}, false},
        {"another interface up", kV4Header + V4("eth0", "00000000", "0003"), "", {"wlan0"}, false},
        {"route not up", kV4Header + V4("eth0", "00000000", "0002"), "", eth0Up, false},
        {"reject route", kV4Header + V4("eth0", "00000000", "0201"), "", eth0Up, false},
        {"IPv4 link-local only", kV4Header + V4("eth0", "0000FEA9", "0001", "0000FFFF"), "", eth0Up, false},
        {"IPv4 multicast only", kV4Header + V4("eth0", "000000E0", "0001", "000000F0"), "", eth0Up, false},
        {"loopback", kV4Header + V4("lo", "0000007F", "0001", "000000FF"), "", {"lo"}, false},
        {"IPv6 link-local, multicast and local routes only", kV4Header, kV6LinkLocal, eth0Up, false},
        {"IPv6 default route", kV4Header,
         kV6LinkLocal + V6("00000000000000000000000000000000", "00", "00000003", "eth0"), eth0Up, true},
        {"IPv6 local network", kV4Header, V6("fd000000000000000000000000000000", "40", "00000001", "eth0"), eth0Up,
         true},
        {"IPv6 own address only", kV4Header, V6("fd000000000000000000000000000002", "80", "80200001", "eth0"),
         eth0Up, false},
        {"nothing readable", "", "", eth0Up, false},
        {"garbage", "x\ny z\n", "not a route table\n", eth0Up, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinuxNetworkStatus::HasUsableRoute(c.v4, c.v6, c.up), c.connected);
    }
}

TEST(LinuxNetworkStatusTest, DefaultIsTheLinuxCheckAndTheFakeIsInstallable)
{
    NetworkStatus& real = Service<NetworkStatus>::Default();
    ASSERT_NE(dynamic_cast<LinuxNetworkStatus*>(&real), nullptr);
    EXPECT_NO_THROW(real.IsConnected());

    FakeNetworkStatus fake(false);
    ScopedInstance<NetworkStatus> use(fake);
    EXPECT_FALSE(NetworkStatus::Get().IsConnected());
    fake.Set(true);
    EXPECT_TRUE(NetworkStatus::Get().IsConnected());
    EXPECT_EQ(fake.Queries(), 2);
}

}  // namespace
