// A small stand-in for the program's executable in update tests: stamped with the version
// given at build time, it writes "demarre.txt" in its working folder when started.
#include <cstdio>

extern "C" {
[[gnu::used]] const char ORMIZAN_MARQUE_VERSION[] = "@@QUELTA_ORMIZAN_VERSION=" VERSION_ESSAI "@@";
}

int main()
{
    if (std::FILE *f = std::fopen("demarre.txt", "w")) {
        std::fputs(VERSION_ESSAI, f);
        std::fclose(f);
    }
    return 0;
}
