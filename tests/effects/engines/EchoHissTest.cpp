// The echo units' looped hiss: the committed table is what its generator
// makes, and it has the length, level, loop seam and colour it should
// (numpy for the checks, sox as an independent level meter).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/effects/engines/PeripheryReference.h"
#include "foundation/Resources.h"
#include "tests/support/TestSupport.h"

TEST(EchoHiss, TheBuiltInTableIsTheGeneratorsAndPassesItsChecks)
{
    const std::span<const uint8_t> builtIn = findResource("MultiHeadEcho", "hiss.bin");
    ASSERT_EQ(builtIn.size(), 76709u * 2u);
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    const std::string tool = testsupport::sourceDir() + "/tools/echohiss/make_echo_hiss.py";
    testsupport::TempDir dir;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + tool + " " + dir.path()).c_str()), 0);
    std::ifstream made(dir.file("hiss.bin"), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(made)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), builtIn.size());
    EXPECT_EQ(std::memcmp(bytes.data(), builtIn.data(), bytes.size()), 0);

    const std::string out = dir.file("check.txt");
    ASSERT_EQ(std::system(("/usr/bin/python3 " + tool + " --check " + dir.file("hiss.bin") + " > " + out).c_str()), 0);
    std::ifstream check(out);
    std::map<std::string, std::vector<double>> v;
    std::string line;
    while (std::getline(check, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        double x = 0.0;
        while (words >> x)
            v[key].push_back(x);
    }
    ASSERT_EQ(v["length"].size(), 1u);
    EXPECT_EQ(v["length"][0], 76709.0);
    EXPECT_NEAR(v["rms"][0], 10000.0, 1.0);
    EXPECT_LT(v["peak"][0], 32767.0);
    EXPECT_LE(v["seam"][0], v["seam"][1]);  // the loop point steps like any other pair
    EXPECT_NEAR(v["tilt"][0], 6.0, 1.5);    // +3 dB per octave over two octaves
    EXPECT_LT(v["tilt"][1], -6.0);          // falling above 8 kHz

    // sox reads the level of a WAV copy in units of full scale (32768).
    const std::string wav = dir.file("hiss.wav");
    const std::string stat = dir.file("stat.txt");
    if (std::system(("sox -t raw -r 44100 -e signed -b 16 -c 1 -L " + dir.file("hiss.bin") + " " + wav +
                     " && sox " + wav + " -n stat 2> " + stat).c_str()) != 0)
        GTEST_SKIP() << "sox missing";
    std::ifstream soxOut(stat);
    double rms = -1.0;
    while (std::getline(soxOut, line))
        if (line.rfind("RMS     amplitude:", 0) == 0)
            rms = std::stod(line.substr(line.find(':') + 1));
    EXPECT_NEAR(rms * 32768.0, 10000.0, 1.0);
}
