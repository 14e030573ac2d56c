#include "MVXPack.h"

MVXPack::~MVXPack() = default;
