#pragma once

#include <functional>

class QComboBox;

// Calls Shown each time the list of Box opens, before the list is painted.
void OnPopupShown(QComboBox* Box, std::function<void()> Shown);
