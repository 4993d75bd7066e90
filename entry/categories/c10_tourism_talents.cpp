#include "entry/categories/Categories.h"
#include "entry/categories/CommonFields.h"
#include "entry/categories/CommonPages.h"

using namespace Qt::Literals::StringLiterals;

// Category 10: 高层次旅游服务人才, the form of category 8 whose "从事职业" offers the dictionary's
// occupations. Its menu and tool bar say 高层次旅游人才.
CategoryDescription tourismTalents()
{
    return {
        .row = {.code = 10,
                .key = u"gcclyfwrc"_s,
                .menuAction = u"ManageInfo_gcclyfwrc"_s,
                .menuCaption = u"10.高层次旅游人才"_s,
                .menuHint = u"高层次旅游人才信息表"_s,
                .formCaption = u"高层次旅游服务人才"_s,
                .title = u"高层次旅游人才"_s,
                .permissionColumn = u"_10_高层次旅游服务人才"_s,
                .writeList = sharedWriteList(),
                .updateWritesRclx = true,
                .writesZt = true},
        .layout = socialWorkForm(occupationChoices()),
    };
}
