#include "entry/categories/Categories.h"

using namespace Qt::Literals::StringLiterals;

// Categories 12 to 14: entries of the menu without a form, a permission column, tabs or lists.
QList<CategoryDef> menuOnlyCategories()
{
    return {
        {.code = 12,
         .menuCaption = u"12.海外Quorve属华人华侨优秀人才"_s,
         .menuHint = u"海外Quorve属华人华侨优秀人才信息表"_s},
        {.code = 13, .menuCaption = u"13.省外Quorve籍高层次人才"_s, .menuHint = u"省外Quorve籍高层次人才信息表"_s},
        {.code = 14,
         .menuAction = u"ManageInfo_mjtsrc"_s,
         .menuCaption = u"14.民间特殊人才"_s,
         .menuHint = u"民间特殊人才信息表"_s},
    };
}
