#include "tests/check.h"

int main() { return check::RunAllTests(); }
