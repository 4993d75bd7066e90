#pragma once

struct CategoryLayout;

// One function per category layout file; Layouts.cpp lists them.
const CategoryLayout &fgyzrcLayout();
const CategoryLayout &ncsyrcLayout();
const CategoryLayout &gjzyjsrcLayout();
const CategoryLayout &gyqyrcLayout();
const CategoryLayout &gjnrcLayout();
const CategoryLayout &hwgccrcLayout();
const CategoryLayout &gcccxcyrcLayout();
const CategoryLayout &gccshgzrcLayout();
const CategoryLayout &gccxcwhrcLayout();
const CategoryLayout &gcclyfwrcLayout();
const CategoryLayout &lsrcLayout();

// Categories 8, 9 and 10 share one form; in 10 "从事职业" offers the dictionary's occupations.
CategoryLayout gccshgzrcLayoutFor(int code, bool occupationChoices);
