#!/usr/bin/env python3
"""Writes demo.json, the devservice's demo account, from a fixed seed: 200
contacts in six groups, 300 conversations and 5,000 messages over two years.

    python3 devservice/data/make_demo.py > devservice/data/demo.json

With --big it writes the account that benchmarks load instead: 5,000
contacts in 60 groups, 4,100 conversations and 53,000 messages (about 9 MB,
made where it is needed and never checked in):

    python3 devservice/data/make_demo.py --big > build-release/big_demo.json

Names, numbers, addresses and companies are made up. Address and company
texts are written with "\\u" escapes, the way the service's own data holds
them; everything else is written as UTF-8.
"""

import argparse
import json
import random

FAMILY = [("王", "wang"), ("李", "li"), ("张", "zhang"), ("刘", "liu"), ("陈", "chen"), ("杨", "yang"),
          ("赵", "zhao"), ("黄", "huang"), ("周", "zhou"), ("吴", "wu"), ("徐", "xu"), ("孙", "sun"),
          ("胡", "hu"), ("朱", "zhu"), ("高", "gao"), ("林", "lin"), ("何", "he"), ("郭", "guo"),
          ("马", "ma"), ("罗", "luo")]
GIVEN = [("伟", "wei"), ("芳", "fang"), ("娜", "na"), ("秀英", "xiu ying"), ("敏", "min"), ("静", "jing"),
         ("丽", "li"), ("强", "qiang"), ("磊", "lei"), ("军", "jun"), ("洋", "yang"), ("勇", "yong"),
         ("艳", "yan"), ("杰", "jie"), ("娟", "juan"), ("涛", "tao"), ("明", "ming"), ("超", "chao"),
         ("秀兰", "xiu lan"), ("霞", "xia"), ("平", "ping"), ("刚", "gang"), ("桂英", "gui ying")]
LATIN = [("Smith", "Anna"), ("Brown", "John"), ("Müller", "Eva"), ("García", "Lucía"), ("Rossi", "Marco"),
         ("Dubois", "Claire"), ("Kim", "Minji"), ("Tanaka", "Yuki"), ("Novak", "Petr"), ("O'Brien", "Sean"),
         ("Silva", "João"), ("Nguyen", "Linh")]
CITIES = [("北京", "北京"), ("上海", "上海"), ("广州", "广东"), ("深圳", "广东"), ("杭州", "浙江"),
          ("成都", "四川"), ("南京", "江苏"), ("武汉", "湖北"), ("西安", "陕西")]
STREETS = ["长安街", "人民路", "中山路", "解放路", "建国路", "和平路", "南京路", "淮海路"]
COMPANIES = ["华兴科技有限公司", "东方贸易", "Acme Ltd.", "星光传媒", "长城建设集团", "蓝海物流", "Globex",
             "新华书店", "中关村软件园", "明德中学"]
TITLES = ["工程师", "经理", "销售总监", "教师", "设计师", "Consultant", "会计", "律师", "医生", ""]
GROUPS = ["家人", "同事", "朋友", "同学", "客户", "VIP"]
MOBILE_PREFIXES = ["138", "139", "135", "136", "150", "151", "186", "187", "189", "133"]
SERVICE_NUMBERS = ["10086", "10010", "95588", "95555", "10690000", "1065502", "95533", "12306"]
CHAT = ["你好，在吗？", "好的，没问题 👍", "晚上一起吃饭吧 🍜", "我到了，你在哪？", "收到，谢谢！", "明天见 😊",
        "会议改到下午三点", "路上堵车，晚点到 🚗", "生日快乐！🎂🎉", "照片看这里 https://photos.example.com/a/{n}",
        "OK, see you at {h}:30", "Can you call me back?", "Thanks! 🙏", "地址：人民路{n}号", "验证一下：{code}",
        "周末去爬山吗？⛰️", "文件已发邮箱，请查收", "我的新号码是 1{p}{n4}{n4}", "哈哈哈 😂", "晚安 🌙"]
SERVICE = ["【中国移动】您的话费余额为{n}.{c}元，请及时充值。", "您的验证码是{code}，5分钟内有效。",
           "【银行】您尾号{n4}的账户支出{n}.00元。", "快递已到达驿站，取件码 {code}。详情 https://kd.example.cn/{n}",
           "【12306】订单E{code}已出票，请携带证件乘车。"]
SPAM = ["恭喜您中奖了！点击 http://win.example.biz/{n} 领取 🎁", "低息贷款，当天到账，详询 1{p}{n4}{n4}",
        "【优惠】全场1折起，退订回T", "Your parcel is held: http://track.example.top/{code}"]


def mobile(rng):
    return "+86" + rng.choice(MOBILE_PREFIXES) + "".join(str(rng.randrange(10)) for _ in range(8))


def landline(rng, city):
    code = {"北京": "10", "上海": "21", "广州": "20", "深圳": "755"}.get(city, "571")
    return "+86" + code + "".join(str(rng.randrange(10)) for _ in range(8))


def contact(rng, contact_id):
    if rng.random() < 0.85:
        (last, last_py), (first, first_py) = rng.choice(FAMILY), rng.choice(GIVEN)
        display, pinyin = last + first, last_py + " " + first_py
    else:
        last, first = rng.choice(LATIN)
        display, pinyin = first + " " + last, (last + " " + first).lower()
    fields = [{"type": 8, "secondary": [6], "value": mobile(rng)}]
    city, state = rng.choice(CITIES)
    if rng.random() < 0.3:
        fields.append({"type": 8, "secondary": [1], "value": landline(rng, city)})
    if rng.random() < 0.25:
        fields.append({"type": 9, "secondary": [0], "value": pinyin.replace(" ", ".") + "@example.com"})
    if rng.random() < 0.5:
        street = rng.choice(STREETS) + str(rng.randrange(1, 300)) + "号"
        fields.append({"type": 6, "secondary": [rng.choice([0, 1])],
                       "address": {"street": street, "zip": str(rng.randrange(100000, 999999)),
                                   "city": city, "state": state, "country": "中国"}})
    if rng.random() < 0.5:
        fields.append({"type": 43, "company": rng.choice(COMPANIES), "title": rng.choice(TITLES)})
    return {"id": contact_id, "last_name": last, "first_name": first, "display_name": display,
            "pinyin": pinyin, "fields": fields}


def dump_field(field):
    # Packed parts go out as "\u" escapes; other texts as they are.
    ascii_only = field["type"] in (6, 43)
    return json.dumps(field, ensure_ascii=ascii_only)


def dump_contact(entry):
    head = {key: value for key, value in entry.items() if key != "fields"}
    text = json.dumps(head, ensure_ascii=False)[:-1]
    fields = ",\n        ".join(dump_field(field) for field in entry["fields"])
    return text + ', "fields": [\n        ' + fields + "]}"


def fill(rng, template):
    return template.format(n=rng.randrange(1, 999), h=rng.randrange(8, 22), c=rng.randrange(10, 99),
                           code=rng.randrange(100000, 999999), n4=rng.randrange(1000, 9999),
                           p=rng.choice(MOBILE_PREFIXES))


END_TIME = 1796083200  # 2026-12-01, the newest message
TWO_YEARS = 2 * 365 * 24 * 3600


# The two sizes: contacts, groups, conversations with contacts, conversations, messages.
SIZES = {"demo": (200, 6, 190, 300, 5000), "big": (5000, 60, 3000, 4100, 53000)}


def conversations(rng, contacts, with_contacts, count):
    numbers = [entry["fields"][0]["value"] for entry in rng.sample(contacts, with_contacts)]
    numbers += SERVICE_NUMBERS
    numbers += [mobile(rng) for _ in range(count - len(numbers))]
    return numbers


def group_names(count):
    # The six names, then numbered ones: "客户 7".
    return GROUPS + [GROUPS[i % len(GROUPS)] + " " + str(i + 1) for i in range(len(GROUPS), count)]


def messages(rng, numbers, with_contacts, count, cover_all):
    rows = []
    for message_id in range(1, count + 1):
        # A few conversations carry most of the traffic, as on a real phone.
        number = numbers[min(int(rng.paretovariate(1.2)) - 1, len(numbers) - 1)] if rng.random() < 0.5 \
            else rng.choice(numbers)
        if cover_all and message_id <= len(numbers):
            number = numbers[message_id - 1]  # every conversation gets its first message
        service = number in SERVICE_NUMBERS
        spam = not service and number not in numbers[:with_contacts] and rng.random() < 0.3
        direction = 0 if service or spam or rng.random() < 0.55 else 1
        text = fill(rng, rng.choice(SPAM if spam else SERVICE if service else CHAT))
        row = {"id": message_id, "number": number, "body": text, "direction": direction,
               "time": END_TIME - rng.randrange(TWO_YEARS)}
        row["read"] = direction == 1 or rng.random() < 0.93
        if spam:
            row["spam"] = True
        if rng.random() < 0.03:
            row["trash"] = True
        if direction == 1 and rng.random() < 0.02:
            row["status"] = 2
        rows.append(row)
    return rows


def main():
    parser = argparse.ArgumentParser(description="Writes the devservice's demo account as JSON.")
    parser.add_argument("--big", action="store_true", help="the benchmarks' big mailbox and address book")
    size = "big" if parser.parse_args().big else "demo"
    contact_count, group_count, with_contacts, conversation_count, message_count = SIZES[size]
    rng = random.Random(20240601)
    contacts = [contact(rng, contact_id) for contact_id in range(1, contact_count + 1)]
    groups = []
    for group_id, name in enumerate(group_names(group_count), start=1):
        members = sorted(rng.sample(range(1, contact_count + 1), rng.randrange(5, 30 * (contact_count // 200))))
        groups.append({"id": group_id, "name": name, "members": members})
    account_head = {"account": "demo", "password": "demo123", "user_id": 10001, "name": "演示用户"}
    out = ['{"accounts": [{']
    out.append("  " + json.dumps(account_head, ensure_ascii=False)[1:-1] + ",")
    out.append('  "contacts": [')
    out.append(",\n".join("    " + dump_contact(entry) for entry in contacts))
    out.append("  ],")
    out.append('  "groups": [')
    out.append(",\n".join("    " + json.dumps(group, ensure_ascii=False) for group in groups))
    out.append("  ],")
    out.append('  "messages": [')
    numbers = conversations(rng, contacts, with_contacts, conversation_count)
    rows = messages(rng, numbers, with_contacts, message_count, size == "big")
    out.append(",\n".join("    " + json.dumps(row, ensure_ascii=False) for row in rows))
    out.append("  ]")
    out.append("}]}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
