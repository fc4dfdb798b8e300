#include "ui/percent_layout.h"

int PercentTextX(int value) {
    if (value / 10 == 0) return 40;
    if (value / 100 == 0) return 20;
    return 0;
}
