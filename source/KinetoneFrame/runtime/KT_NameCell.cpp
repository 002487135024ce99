#include "KT_NameCell.h"

void copyName(char* cell, const char* text)
{
    if (!text)
        text = "";
    for (int i = 0; i < KT_NameCell::kSize - 1; ++i) {
        cell[i] = text[i];
        if (text[i] == 0)
            return;
    }
    cell[KT_NameCell::kSize - 1] = 0;
}
