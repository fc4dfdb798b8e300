#pragma once
// Where the progress page's big percentage starts: each digit cell is 20 pixels
// wide and the numbers of one to three digits end at the same right edge.

// x of the text: 40 for one digit (-9 .. 9), 20 for two, 0 for three or more.
int PercentTextX(int value);
