// Writes a fuzz target's seeds into the folder given as the only argument.
#include "tests/fuzz/Seeds.h"

#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    int index = 0;
    for (const std::vector<uint8_t>& seed : MakeSeeds())
    {
        std::ofstream file(folder / ("seed-" + std::to_string(index++)), std::ios::binary);
        if (!file.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size())))
            return 1;
    }
    return 0;
}
