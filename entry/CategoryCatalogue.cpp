#include "entry/CategoryCatalogue.h"

namespace {

QStringList columns(const char *spaced)
{
    return QString::fromLatin1(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// (caption, table) pairs of tabs B onwards; the letter is the caption's first character.
struct TabSource {
    const char *caption;
    const char *table;
};

TabKind kindOf(const QString &table)
{
    if (table == QLatin1String("t_yjjs") || table == QLatin1String("t_bsyjb") || table == QLatin1String("t_kjzgdwshyj"))
        return TabKind::Memo;
    if (table == QLatin1String("t_qyjbqk") || table == QLatin1String("t_scjyqk"))
        return TabKind::SingleRow;
    return TabKind::Grid;
}

QList<CategoryTab> tabs(std::initializer_list<TabSource> sources)
{
    QList<CategoryTab> out;
    for (const TabSource &s : sources) {
        const QString caption = QString::fromUtf8(s.caption);
        const QString table = QString::fromLatin1(s.table);
        out.append({caption.at(0), caption, table, kindOf(table)});
    }
    return out;
}

QStringList tablesOf(const QList<CategoryTab> &tabList)
{
    QStringList out;
    for (const CategoryTab &t : tabList)
        out << t.table;
    return out;
}

const QList<CategoryTab> &tabs58910()
{
    static const QList<CategoryTab> list = tabs({
        {"B.学习简历", "t_xxjl"},
        {"C.近五年培训进修情况", "t_pxjxqk"},
        {"D.工作简历", "t_gzjl"},
        {"E.参加党代会、人大、政协以及在民主党派组织任职情况", "t_zzrzqk"},
        {"F.参加学术组织和社会团体情况", "t_xszzshttqk"},
        {"G.主要专业技术成果", "t_zyjscg"},
        {"H.获得奖励或荣誉称号情况", "t_rychqk"},
        {"I.主要论著论文", "t_lzlw"},
        {"J.家庭成员情况", "t_jtcyqk"},
        {"K.主要业绩简述", "t_yjjs"},
        {"L.报送意见", "t_bsyjb"},
    });
    return list;
}

CategoryDef formRow(int code, const char *key, const char *action, const char *menuCaption, const char *menuHint,
                    const char *formCaption, const char *title, const char *permission, QList<CategoryTab> tabList,
                    QStringList writeList, bool updateWritesRclx, bool writesZt)
{
    CategoryDef d;
    d.code = code;
    d.key = QString::fromLatin1(key);
    d.formClass = QStringLiteral("TFormManageInfo_") + d.key;
    d.menuAction = QString::fromLatin1(action);
    d.menuCaption = QString::fromUtf8(menuCaption);
    d.menuHint = QString::fromUtf8(menuHint);
    d.formCaption = QString::fromUtf8(formCaption);
    d.title = title ? QString::fromUtf8(title) : d.formCaption;
    d.permissionColumn = QString::fromUtf8(permission);
    d.tabs = std::move(tabList);
    // Both lists are the tables of the tabs, in tab order.
    d.deleteList = tablesOf(d.tabs);
    d.idCardList = d.deleteList;
    d.writeList = std::move(writeList);
    d.updateWritesRclx = updateWritesRclx;
    d.writesZt = writesZt;
    return d;
}

CategoryDef menuOnlyRow(int code, const char *action, const char *menuCaption, const char *menuHint)
{
    CategoryDef d;
    d.code = code;
    d.menuAction = QString::fromLatin1(action);
    d.menuCaption = QString::fromUtf8(menuCaption);
    d.menuHint = QString::fromUtf8(menuHint);
    return d;
}

QList<CategoryDef> buildCatalogue()
{
    const QStringList &shared = sharedWriteList();
    const QStringList own6 =
        columns("RYID IDCARD XM ZYM XB ZPWJ CSRQ JG CSD MZ HYZK JKZK ZZMM CJDPRQ ZZMMZS CJGZRQ ZWYZ WHCD "
                "ZGXW CSZY ZY ZGZT ZYZGZC GZDW DWSZZQ XRXZZW ZWJB DWSSBM DWLSGX DWDJLX DWSSHY DWLB GKHY "
                "HJSZZ GHTQQK DXRQ1 DXRQ2 DRZW1 DRZW2 ZCYYAH JTZZ JTYZBM QYZZ QYYZBM BGDH ZZDH SJHM EMAIL "
                "YJYGZDW YJRQ LXGGRQ JLQRQ GJ RCLX");
    const QStringList own7 =
        columns("RYID IDCARD XM ZYM XB ZPWJ CSRQ CSD MZ HYZK JKZK ZZMM CJDPRQ CJGZRQ ZWYZ ZGXW XL BYXX ZY "
                "ZGZT ZW JSZC HJSZZ GZDW DWXZ DWSSHY CBSJ YWHWXXGZJL SFCDKJXM NGJN XXJN KJXMSL JTZZ JTYZBM "
                "QYZZ QYYZBM BGDH ZZDH SJHM EMAIL YJRQ LXGGRQ BZ RCLX ZWJB DWDJLX DWLB GKHY");
    const QStringList own11 =
        columns("RYID IDCARD XM ZYM XB ZPWJ CSRQ JG MZ HJSZZ HYZK ZZMM CJDPRQ XL ZGXW ZY ZWYZ BYXX ZCLY "
                "CJGZRQ LSZGZH QDZGFS QDZGSJ LSZYZH ZYZLB GZDW ZW QYZZ QYYZBM JTZZ JTYZBM BGDH ZZDH SJHM "
                "EMAIL GHTQQK HWLXGGRYSZGJ LXGGRQ ZGWHGATQDZYXLD JYWGLSSHDBCZYJLD QDGWLSZGD RCLX");

    QList<CategoryDef> rows;
    rows << formRow(1, "fgyzrc", "ManageInfo_fgyz", "1.非公有制经济组织高层次经营管理人才",
                    "非公有制经济组织高层次经营管理人才信息表", "非公有制经济组织高层次经营管理人才", nullptr,
                    "_1_非公有制经济组织高级经营管理人才",
                    tabs({
                        {"B.学习简历", "t_xxjl"},
                        {"C.近五年培训进修情况", "t_pxjxqk"},
                        {"D.工作简历", "t_gzjl"},
                        {"E.参加党代会、人大、政协以及在民主党派组织任职情况", "t_zzrzqk"},
                        {"F.参加学术组织和社会团体情况", "t_xszzshttqk"},
                        {"G.获得奖励或荣誉称号情况", "t_rychqk"},
                        {"H.家庭成员情况", "t_jtcyqk"},
                        {"I.企业基本情况", "t_qyjbqk"},
                        {"J.企业主要经济指标", "t_qyjjzb"},
                        {"K.主要业绩简述", "t_yjjs"},
                        {"L.报送意见", "t_bsyjb"},
                    }),
                    shared, true, true);
    rows << formRow(2, "ncsyrc", "ManageInfo_ncsyrc", "2.农村（优秀）实用人才", "农村（优秀）实用人才信息表",
                    "农村实用人才", nullptr, "_2_农村实用人才",
                    tabs({
                        {"B.近五年培训进修情况", "t_pxjxqk"},
                        {"C.从业简历", "t_cyjl"},
                        {"D.获得奖励或荣誉称号情况", "t_rychqk"},
                        {"E.生产经营主要情况", "t_scjyqk"},
                        {"F.主要业绩简述", "t_yjjs"},
                        {"G.报送意见", "t_bsyjb"},
                    }),
                    shared, true, true);
    rows << formRow(3, "gjzyjsrc", "ManageInfo_gjzyjsrc", "3.高层次专业技术人才", "高层次专业技术人才信息表",
                    "高层次专业技术人才", nullptr, "_3_高级专业技术人才",
                    tabs({
                        {"B.学习简历", "t_xxjl"},
                        {"C.近五年培训进修情况", "t_pxjxqk"},
                        {"D.工作简历", "t_gzjl"},
                        {"E.参加党代会、人大、政协以及在民主党派组织任职情况", "t_zzrzqk"},
                        {"F.参加学术组织和社会团体情况", "t_xszzshttqk"},
                        {"G.科研成果获奖情况", "t_kycghjqk"},
                        {"H.获得荣誉称号情况", "t_rychqk"},
                        {"I.专业技术职务任职情况（从中级职称填起）", "t_zyjsrzqk"},
                        {"J.行政职务任职情况", "t_xzrzqk"},
                        {"K.专家情况", "t_zjqk"},
                        {"L.主要论著论文", "t_lzlw"},
                        {"M.家庭成员情况", "t_jtcyqk"},
                        {"N.主要业绩简述", "t_yjjs"},
                        {"O.报送意见", "t_bsyjb"},
                    }),
                    shared, true, true);
    rows << formRow(4, "gyqyrc", "ManageInfo_gyqyrc", "4.国有企业高层次经营管理人才",
                    "国有企业高层次经营管理人才信息表", "国有企业高层次经营管理人才", nullptr,
                    "_4_国有企业高级经营管理人才",
                    tabs({
                        {"B.全日制教育", "t_qrzjy"},
                        {"C.在职教育", "t_zzjy"},
                        {"D.近五年培训进修情况", "t_pxjxqk"},
                        {"E.工作简历", "t_gzjl"},
                        {"F.参加党代会、人大、政协以及在民主党派组织任职情况", "t_zzrzqk"},
                        {"G.参加学术组织和社会团体情况", "t_xszzshttqk"},
                        {"H.科研成果获奖情况", "t_kycghjqk"},
                        {"I.获得奖励或荣誉称号情况", "t_rychqk"},
                        {"J.专业技术职务任职情况（从中级职称填起）", "t_zyjsrzqk"},
                        {"K.分工负责的集体获得奖励或荣誉称号情况", "t_jtjlrychqk"},
                        {"L.家庭成员情况", "t_jtcyqk"},
                        {"M.主要业绩简述", "t_yjjs"},
                        {"N.报送意见", "t_bsyjb"},
                    }),
                    shared, true, true);
    rows << formRow(5, "gjnrc", "ManageInfo_gjnrc", "5.高技能人才", "高技能人才信息表", "高技能人才", nullptr,
                    "_5_高技能人才", tabs58910(), shared, true, true);
    rows << formRow(6, "hwgccrc", "ManageInfo_hwgccrc", "6.海外高层次人才", "海外高层次人才信息表", "海外高层次人才",
                    nullptr, "_6_海外高层次人才",
                    tabs({
                        {"B.学习简历", "t_xxjl"},
                        {"C.工作简历", "t_gzjl"},
                        {"D.近五年培训进修情况", "t_pxjxqk"},
                        {"E.参加党代会、人大、政协以及在民主党派组织任职情况", "t_zzrzqk"},
                        {"F.参加学术组织和社会团体情况", "t_xszzshttqk"},
                        {"G.专业技术职务任职情况（从中级职称填起）", "t_zyjsrzqk"},
                        {"H.行政职务任职情况", "t_xzrzqk"},
                        {"I.获得荣誉称号情况", "t_rychqk"},
                        {"J.科研成果获奖情况（厅级以上）", "t_kycghjqk"},
                        {"K.主要论著论文", "t_lzlw"},
                        {"L.家庭成员情况", "t_jtcyqk"},
                        {"M.主要业绩简述", "t_yjjs"},
                        {"N.报送意见", "t_bsyjb"},
                    }),
                    own6, true, false);
    rows << formRow(7, "gcccxcyrc", "ManageInfo_gcccxcyrc", "7.高层次创新创业人才", "高层次创新创业人才信息表",
                    "高层次创新创业人才", nullptr, "_7_高层次创新创业人才",
                    tabs({
                        {"B.学习经历（从大学填起）", "t_xxjl"},
                        {"C.近五年培训进修情况", "t_pxjxqk"},
                        {"D.工作经历", "t_gzjl"},
                        {"E.社会任职情况", "t_shrzqk"},
                        {"F.参加学术组织和社会团体情况", "t_xszzshttqk"},
                        {"G.专业职务任职情况", "t_zyjsrzqk"},
                        {"H.行政职务任职情况", "t_xzrzqk"},
                        {"I.承担科技项目情况", "t_cdkyxmqk"},
                        {"J.主要著作", "t_lzlw"},
                        {"K.获得奖励情况", "t_rychqk"},
                        {"L.拥有的自主知识产权情况", "t_yyzzzscqqk"},
                        {"M.家庭成员情况", "t_jtcyqk"},
                        {"N.主要业绩简述（限1000字）", "t_yjjs"},
                        {"O.主管单位审核意见", "t_bsyjb"},
                        {"P.科技主管单位审核意见", "t_kjzgdwshyj"},
                    }),
                    own7, true, false);
    rows << formRow(8, "gccshgzrc", "ManageInfo_gccshgzrc", "8.高层次社会工作人才", "高层次社会工作人才信息表",
                    "高层次社会工作人才", nullptr, "_8_高层次社会工作人才", tabs58910(), shared, true, true);
    rows << formRow(9, "gccxcwhrc", "ManageInfo_gccxcwhrc", "9.高层次宣传文化人才", "高层次宣传文化人才信息表",
                    "高层次宣传文化人才", nullptr, "_9_高层次宣传文化人才", tabs58910(), shared, true, true);
    rows << formRow(10, "gcclyfwrc", "ManageInfo_gcclyfwrc", "10.高层次旅游人才", "高层次旅游人才信息表",
                    "高层次旅游服务人才", "高层次旅游人才", "_10_高层次旅游服务人才", tabs58910(), shared, true, true);
    rows << formRow(11, "lsrc", "ManageInfo_lsrc", "11.律师人才", "律师人才信息表", "律师人才", nullptr, "_11_律师人才",
                    tabs({
                        {"B.全日制教育", "t_qrzjy"},
                        {"C.在职教育", "t_zzjy"},
                        {"D.近五年培训进修情况", "t_lspxjxqk"},
                        {"E.工作简历", "t_gzjl"},
                        {"F.参加党代会、人大、政协以及在民主党派组织任职情况", "t_zzrzqk"},
                        {"G.参加学术组织和社会团体情况", "t_xszzshttqk"},
                        {"H.职业资格", "t_zyzg"},
                        {"I.获得奖励或荣誉称号情况", "t_rychqk"},
                        {"J.专业技术职务任职情况", "t_zyjsrzqk"},
                        {"K.主要论著论文", "t_lzlw"},
                        {"L.家庭成员情况", "t_jtcyqk"},
                        {"M.主要业绩简述", "t_yjjs"},
                        {"N.报送意见", "t_bsyjb"},
                    }),
                    own11, false, false);
    rows << menuOnlyRow(12, "", "12.海外Quorve属华人华侨优秀人才", "海外Quorve属华人华侨优秀人才信息表");
    rows << menuOnlyRow(13, "", "13.省外Quorve籍高层次人才", "省外Quorve籍高层次人才信息表");
    rows << menuOnlyRow(14, "ManageInfo_mjtsrc", "14.民间特殊人才", "民间特殊人才信息表");
    return rows;
}

} // namespace

QStringList CategoryDef::updateList() const
{
    QStringList out = writeList;
    out.removeAll(QStringLiteral("RYID"));
    if (!updateWritesRclx)
        out.removeAll(QStringLiteral("RCLX"));
    return out;
}

const QStringList &sharedWriteList()
{
    static const QStringList list =
        columns("RYID IDCARD XM ZYM XB ZPWJ CSRQ JG CSD MZ HYZK JKZK ZZMM CJDPRQ ZZMMZS CJGZRQ ZWYZ XL XW "
                "QYXZ QYSZQZ QYSSBM QYLB HJSZZ GHTQQK QYQC XRXZZW XRDNZW XRSHZW ZYJSZW ZYZG ZCYYAH JTZZ "
                "JTYZBM QYZZ QYYZBM BGDH ZZDH SJHM EMAIL JLQRQ GJ ZGZT WHCD ZGXW GZDW DWXZ DWSSBM DWLSGX "
                "DWSSHY DWSZZQ CSGZ JNDJ DJRQ JNZW PYRQ JNZC YJRQ YJYGZDW RCLX RCLB DQLX JJQYLX RCPYQD "
                "NMJSZC ZW JTCYS ZYLY CSZY DXRQ1 DRZW1 DXRQ2 DRZW2 LXGGRQ CSZYLB SZQYMC DQYQSF ZT SSDQ "
                "ZWJB DWDJLX DWLB GKHY");
    return list;
}

const QList<CategoryDef> &CategoryCatalogue()
{
    static const QList<CategoryDef> catalogue = buildCatalogue();
    return catalogue;
}

const CategoryDef *findCategory(int rclx)
{
    for (const CategoryDef &d : CategoryCatalogue())
        if (d.code == rclx)
            return &d;
    return nullptr;
}
