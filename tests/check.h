#pragma once
// A small test runner shared by the host and the Windows tests: TEST defines a
// case, CHECK/CHECK_AT count a check (CHECK_AT names the line of a table row),
// and RunAllTests prints "N passed, N failed" over all checks.

#include <cstdio>
#include <vector>

namespace check {

struct Case {
    const char* name;
    void (*run)();
};

inline std::vector<Case>& Cases() {
    static std::vector<Case> cases;
    return cases;
}

inline int passed = 0;
inline int failed = 0;

struct Registrar {
    Registrar(const char* name, void (*run)()) { Cases().push_back({name, run}); }
};

inline void Record(bool ok, const char* file, int line, const char* text) {
    if (ok) {
        ++passed;
        return;
    }
    ++failed;
    std::printf("%s:%d: check failed: %s\n", file, line, text);
}

inline int RunAllTests() {
    for (const Case& c : Cases()) {
        const int before = failed;
        c.run();
        std::printf("%s %s\n", failed == before ? "ok  " : "FAIL", c.name);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

}  // namespace check

#define TEST(name)                                              \
    static void name();                                         \
    static const check::Registrar name##Registrar(#name, name); \
    static void name()

#define CHECK_AT(line, condition) check::Record(static_cast<bool>(condition), __FILE__, line, #condition)
#define CHECK(condition) CHECK_AT(__LINE__, condition)
