#include "entry/CategoryLayout.h"

#include "entry/layouts/Layouts.h"

// Category 9: 高层次宣传文化人才, the form of category 8 under its own code.
const CategoryLayout &gccxcwhrcLayout()
{
    static const CategoryLayout layout = gccshgzrcLayoutFor(9, false);
    return layout;
}
