#pragma once

#include <QDate>
#include <QString>

#include <algorithm>

// Deterministic data for the generators: it only has to look like an office's.
namespace bench {

// xorshift: fast, and the same numbers on every machine.
class Random {
public:
    explicit Random(quint64 seed)
        : m_state(seed | 1)
    {
    }
    quint64 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    int below(int n) { return int(next() % quint64(n)); }

private:
    quint64 m_state;
};

inline const QString &hanzi()
{
    static const QString text = QStringLiteral(
        "张王李赵刘陈杨黄周吴徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈"
        "省市县区镇村街道路号楼单位公司学院大学研究所中心工程技术管理经济农业工业服务科学教育文化卫生旅游律师"
        "高级专业人才创新创业海外国有企业社会工作宣传实用技能项目成果奖励荣誉称号论文著作培训进修");
    return text;
}

// 1 to maxLength Chinese characters.
inline QString words(Random &random, int maxLength)
{
    const int length = 1 + random.below(std::max(1, maxLength));
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(hanzi().at(random.below(int(hanzi().size()))));
    return text;
}

// A day between 1950 and 2023.
inline QDate someDay(Random &random)
{
    return QDate(1950, 1, 1).addDays(random.below(27000));
}

} // namespace bench
