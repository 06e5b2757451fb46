#pragma once
// The names of the world's capital cities, in the order of their countries. Built
// once, on the first call from any thread; never changed afterwards.

#include <string>
#include <vector>

const std::vector<std::string>& capitals();
