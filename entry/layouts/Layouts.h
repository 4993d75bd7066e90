#pragma once

struct CategoryLayout;

// One function per category layout file; Layouts.cpp lists them.
const CategoryLayout &fgyzrcLayout();
