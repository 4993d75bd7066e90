#include "entry/CategoryLayout.h"

#include "entry/layouts/Layouts.h"

// Category 10: 高层次旅游服务人才, the form of category 8 whose "从事职业" offers the dictionary's
// occupations.
const CategoryLayout &gcclyfwrcLayout()
{
    static const CategoryLayout layout = gccshgzrcLayoutFor(10, true);
    return layout;
}
