#include "tools/devserver/MallMemory.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "tools/devserver/JsonEdits.h"

namespace devserver {
namespace {

using json::Allocator;
using json::Value;

// A change the run made to an endpoint's data, applied to the reply's "data" each time
// the data is asked for.
using Effect = std::function<void(Value& data, Allocator& allocator)>;

const char* const kIdKeys[] = {"id", "good_id", "tid", "full_id", "gift_id"};
// The keys of an offer's price, by the menus that sell: the resource cabinets, sponsors,
// level offers and token packs; the large bills; the time-limited gifts; the privileges'
// levels.
const char* const kPriceKeys[] = {"money", "pay_money", "gift_money", "total_money"};

// The menus whose levels open with the player's accumulated recharge: the privileges, the
// cumulative recharge, the online-time grid's columns and the infinite recharge's chances.
bool opensByRecharge(const std::string& menuId) {
    return menuId == "3" || menuId == "5" || menuId == "6" || menuId == "8" || menuId == "20";
}

std::string menuScope(const std::string& menuId) { return "/newmenu/index?menu_id=" + menuId; }

bool hasId(Value& record, const std::string& id) {
    if (id.empty()) return false;
    for (const char* key : kIdKeys)
        if (Value* v = json::member(record, key); v && json::text(*v) == id) return true;
    return false;
}

long numberAt(Value& record, const char* key) {
    Value* v = json::member(record, key);
    return v ? json::number(*v) : 0;
}

// Money of a record's member, in cents.
long centsAt(Value& record, const char* key) {
    Value* v = json::member(record, key);
    return v ? json::cents(*v) : 0;
}

// Whether the reply grants what was asked: its "code" reads 200.
bool granted(const std::string& body) {
    rapidjson::Document doc;
    if (!json::parseObject(body, doc)) return false;
    Value* code = json::member(doc, "code");
    return code && json::text(*code) == "200";
}

std::string refusal(const std::string& reason) { return R"({"code":400,"msg":")" + reason + R"(","data":[]})"; }

// An amount as an order carries it, in cents: a plain decimal number ("6", "600.50",
// "6.", ".5") of at most eight whole digits and no part of a fen ("6.001"; "6.000" is 6),
// more than nothing; -1 for anything else ("-648", "0", " 6", "abc", "1e9", "nan").
long orderCents(const std::string& text) {
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    std::string part = point == std::string::npos ? std::string() : text.substr(point + 1);
    const auto digits = [](const std::string& t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if ((whole.empty() && part.empty()) || whole.size() > 8 || !digits(whole) || !digits(part)) return -1;
    if (part.size() > 2 && part.find_first_not_of('0', 2) != std::string::npos) return -1;
    part = (part + "00").substr(0, 2);
    const long amount = std::strtol(whole.c_str(), nullptr, 10) * 100 + std::strtol(part.c_str(), nullptr, 10);
    return amount > 0 ? amount : -1;
}

// The objects that are elements of the arrays named `array` ("" any array, the data
// itself included when it is one).
void eachElement(Value& data, const std::string& array, const std::function<void(Value&)>& visit) {
    auto elements = [&](Value& list) {
        for (auto& element : list.GetArray())
            if (element.IsObject()) visit(element);
    };
    if (data.IsArray() && array.empty()) elements(data);
    json::eachObject(data, [&](Value& object) {
        for (auto& m : object.GetObject())
            if (m.value.IsArray() && (array.empty() || array == m.name.GetString())) elements(m.value);
    });
}

Effect add(std::string key, long delta) {
    return [key = std::move(key), delta](Value& data, Allocator& a) {
        if (Value* v = json::firstMember(data, key.c_str())) json::setNumber(*v, json::number(*v) + delta, a);
    };
}

Effect set(std::string key, long value) {
    return [key = std::move(key), value](Value& data, Allocator& a) {
        if (Value* v = json::firstMember(data, key.c_str())) json::setNumber(*v, value, a);
    };
}

// In the arrays named `array`, the records whose `match` reads `value` get `key` = to.
Effect setWhere(std::string array, std::string match, std::string value, std::string key, long to) {
    return [=](Value& data, Allocator& a) {
        eachElement(data, array, [&](Value& record) {
            Value* m = json::member(record, match.c_str());
            Value* v = json::member(record, key.c_str());
            if (m && v && json::text(*m) == value) json::setNumber(*v, to, a);
        });
    };
}

// A claim: a record with a claimed state ("is_get", "prop_get") whose id is the claim's
// good id or remarks reads claimed; a record without one whose id is both (an
// online-time row) has each of its reached records ("is_open" 1) read claimed.
Effect claim(std::string goodId, std::string remarks) {
    return [goodId = std::move(goodId), remarks = std::move(remarks)](Value& data, Allocator& a) {
        json::eachObject(data, [&](Value& record) {
            const bool hasState = record.HasMember("is_get") || record.HasMember("prop_get");
            if (hasState && (hasId(record, goodId) || hasId(record, remarks))) {
                for (const char* key : {"is_get", "prop_get"})
                    if (Value* v = json::member(record, key)) json::setNumber(*v, 1, a);
            } else if (!hasState && hasId(record, goodId) && goodId == remarks) {
                for (auto& m : record.GetObject()) {
                    if (!m.value.IsArray()) continue;
                    for (auto& cell : m.value.GetArray()) {
                        if (!cell.IsObject() || numberAt(cell, "is_open") != 1) continue;
                        if (Value* got = json::member(cell, "is_get")) json::setNumber(*got, 1, a);
                    }
                }
            }
        });
    };
}

// A paid offer: it reads bought; a token offer of the lucky cards ("白金令牌", "至尊令牌")
// adds the tokens its content names ("11个白金令牌").
Effect bought(std::string goodId) {
    return [goodId = std::move(goodId)](Value& data, Allocator& a) {
        long platinum = 0, supreme = 0;
        json::eachObject(data, [&](Value& record) {
            if (!hasId(record, goodId)) return;
            if (Value* v = json::member(record, "is_buy")) json::setNumber(*v, 1, a);
            Value* title = json::member(record, "title");
            Value* content = json::member(record, "content");
            const long count = content ? std::max(1L, json::number(*content)) : 1;
            if (title && json::text(*title) == "白金令牌") platinum += count;
            if (title && json::text(*title) == "至尊令牌") supreme += count;
        });
        if (platinum) add("bj_coin", platinum)(data, a);
        if (supreme) add("zz_coin", supreme)(data, a);
    };
}

// The online-time grid's cells that the total (in cents) reaches open, in the rows the
// player's online time ("online_times" of the holder, in seconds; a row's in minutes)
// reaches: a row's i-th cell belongs to the i-th column title's recharge.
void openGridCells(Value& holder, Value& columns, long total, Allocator& a) {
    const long minutes = numberAt(holder, "online_times") / 60;
    eachElement(holder, "list", [&](Value& row) {
        Value* cells = json::member(row, "pay_rules");
        if (!cells || !cells->IsArray() || numberAt(row, "online_times") > minutes) return;
        for (rapidjson::SizeType i = 0; i < cells->Size() && i < columns.Size(); ++i) {
            Value* title = json::member(columns[i], "title");
            Value* open = json::member((*cells)[i], "is_open");
            if (title && open && json::cents(*title) <= total) json::setNumber(*open, 1, a);
        }
    });
}

// The holder's list of levels with their own thresholds ("total_money"): its first array
// of such records, or its "list" when that is empty (a week without tiers still counts
// the recharge); null when it has none.
Value* levelsOf(Value& holder) {
    for (auto& m : holder.GetObject()) {
        if (!m.value.IsArray()) continue;
        if (m.value.Empty() ? m.name == "list" : m.value[0].IsObject() && m.value[0].HasMember("total_money"))
            return &m.value;
    }
    return nullptr;
}

// The player's accumulated recharge grew by `delta` cents: each record that holds a total
// ("total_money") and a list of levels with their own thresholds, or the online-time
// grid's columns, has its total raised (as money: "7401", "6800.5"), and the levels (or
// cells) the new total reaches open; a level without an open state (a chance earned by
// recharging) becomes claimable.
void addRecharge(Value& data, long delta, Allocator& a) {
    json::eachObject(data, [&](Value& holder) {
        Value* total = json::member(holder, "total_money");
        if (!total) return;
        Value* levels = levelsOf(holder);
        Value* columns = json::member(holder, "horizontal_title");
        if (columns && !columns->IsArray()) columns = nullptr;
        if (!levels && !columns) return;
        const long now = json::cents(*total) + delta;
        json::setMoney(*total, now, a);
        if (columns) openGridCells(holder, *columns, now, a);
        if (!levels) return;
        for (auto& level : levels->GetArray()) {
            if (!level.IsObject() || centsAt(level, "total_money") > now) continue;
            if (Value* open = json::member(level, "is_open"))
                json::setNumber(*open, 1, a);
            else if (Value* got = json::member(level, "is_get"); got && json::number(*got) == 0)
                json::setNumber(*got, 1, a);
        }
    });
}

// The first record of the data with a claimed state whose id is one of the two.
Value* claimedRecord(Value& data, const std::string& goodId, const std::string& remarks) {
    Value* found = nullptr;
    json::eachObject(data, [&](Value& record) {
        if (found || !(record.HasMember("is_get") || record.HasMember("prop_get"))) return;
        if (hasId(record, goodId) || hasId(record, remarks)) found = &record;
    });
    return found;
}

// What the mall remembers of one player (a publisher account, its "super_user_id"): what
// the player's actions changed of each endpoint's data, and the recharge of the player's
// paid orders. Every player starts from the script's data.
struct MallPlayer {
    using ScriptData = MallMemory::ScriptData;

    // By scope: the menu's data ("/newmenu/index?menu_id=N"), "/shop/coins", "/shop/gift".
    std::map<std::string, std::vector<Effect>> effects;
    long recharged = 0;  // in cents

    // Whether the run's recharges show in the menu's data.
    bool showsRecharge(const std::string& menuId) const {
        return recharged && !menuId.empty() && opensByRecharge(menuId);
    }
    // Whether apply changes anything of the scope's data.
    bool changes(const std::string& scope, const std::string& menuId) const {
        return effects.count(scope) || showsRecharge(menuId);
    }

    void apply(const std::string& scope, const std::string& menuId, rapidjson::Document& doc) {
        Value* data = json::member(doc, "data");
        if (!data) return;
        if (auto it = effects.find(scope); it != effects.end())
            for (const Effect& effect : it->second) effect(*data, doc.GetAllocator());
        if (showsRecharge(menuId)) addRecharge(*data, recharged, doc.GetAllocator());
    }

    // The data of an endpoint now (the reply's "data", kept in doc): the script's with the
    // run's changes; null when the script gives no data.
    Value* current(const std::string& endpoint, const std::string& menuId, const ScriptData& scriptData,
                   rapidjson::Document& doc) {
        if (!json::parseObject(scriptData(endpoint, menuId), doc)) return nullptr;
        apply(endpoint == "/newmenu/index" ? menuScope(menuId) : endpoint, menuId, doc);
        return json::member(doc, "data");
    }

    std::string withChanges(const std::string& scope, const std::string& menuId, const std::string& body) {
        // Nothing changed: the text goes as it is, unparsed (a long list is large).
        if (!changes(scope, menuId)) return body;
        rapidjson::Document doc;
        if (!json::parseObject(body, doc)) return body;
        apply(scope, menuId, doc);
        return json::write(doc);
    }

    // The body with data.coins set to the balance.
    static std::string withBalance(const std::string& body, long balance) {
        rapidjson::Document doc;
        if (!json::parseObject(body, doc)) return body;
        Value* data = json::member(doc, "data");
        if (!data || !data->IsObject()) return body;
        if (Value* coins = json::member(*data, "coins")) json::setNumber(*coins, balance, doc.GetAllocator());
        else data->AddMember("coins", rapidjson::Value(std::to_string(balance).c_str(), doc.GetAllocator()),
                             doc.GetAllocator());
        return json::write(doc);
    }

    // A draw that uses `count` of the menu's chances (`chances`), counted in `used` when given.
    std::string draw(const RecordedRequest& request, std::string body, const ScriptData& scriptData,
                     const char* chances, long count, const char* used = nullptr) {
        const std::string menuId = request.field("menu_id");
        rapidjson::Document doc;
        Value* data = current("/newmenu/index", menuId, scriptData, doc);
        if (!data) return body;
        Value* left = json::firstMember(*data, chances);
        if (!left) return body;
        if (count < 1 || json::number(*left) < count) return refusal("抽奖次数不足");
        effects[menuScope(menuId)].push_back(add(chances, -count));
        if (used) effects[menuScope(menuId)].push_back(add(used, count));
        return body;
    }

    // A claim of the menu's record named by the good id or the remarks.
    std::string claimed(const RecordedRequest& request, std::string body, const ScriptData& scriptData) {
        const std::string menuId = request.field("menu_id");
        const std::string goodId = request.field("good_id"), remarks = request.field("remarks");
        rapidjson::Document doc;
        if (Value* data = current("/newmenu/index", menuId, scriptData, doc)) {
            if (Value* record = claimedRecord(*data, goodId, remarks)) {
                if (numberAt(*record, "is_get") == 1 || numberAt(*record, "prop_get") == 1)
                    return refusal("已领取过");
                const bool reached = numberAt(*record, "is_open") == 1 || numberAt(*record, "is_buy") == 1 ||
                                     !(record->HasMember("is_open") || record->HasMember("is_buy"));
                if (!reached) return refusal("未达到领取条件");
                // A count reward of the buy-gift turntable adds its draws.
                if (request.path == "/getprop/bugsnum")
                    effects[menuScope(menuId)].push_back(add("bugs_nums", numberAt(*record, "get_nums")));
            }
        }
        effects[menuScope(menuId)].push_back(claim(goodId, remarks));
        return body;
    }

    std::string dailyGift(const RecordedRequest& request, std::string body, const ScriptData& scriptData) {
        const std::string menuId = request.field("menu_id");
        rapidjson::Document doc;
        if (Value* data = current("/newmenu/index", menuId, scriptData, doc)) {
            Value* got = json::member(*data, "day_gift_get");
            if (got && json::number(*got) != 0) return refusal("今日已领取");
        }
        effects[menuScope(menuId)].push_back([](Value& data, Allocator& a) {
            if (Value* got = json::member(data, "day_gift_get")) json::setNumber(*got, 1, a);
        });
        return body;
    }

    // The super turntable's centre prize, once enough draws were made toward it.
    std::string centrePrize(const RecordedRequest& request, std::string body, const ScriptData& scriptData) {
        const std::string menuId = request.field("menu_id");
        rapidjson::Document doc;
        Value* data = current("/newmenu/index", menuId, scriptData, doc);
        if (!data) return body;
        Value* used = json::firstMember(*data, "super_welfare_nums_use");
        Value* needed = json::firstMember(*data, "extra_items_nums");
        if (!used || !needed || json::number(*needed) <= 0) return body;
        if (json::number(*used) < json::number(*needed))
            return refusal("累计抽奖" + std::to_string(json::number(*needed)) + "次后可领取");
        effects[menuScope(menuId)].push_back(add("super_welfare_nums_use", -json::number(*needed)));
        return body;
    }

    // A pick on the lucky cards' board: a token of the kind unless a streak is running;
    // the streak grows with a win (the third ends it with the grand prize) and ends with
    // a loss. Every reply the script gives is a pick: 200 a win, anything else a loss.
    std::string flop(const RecordedRequest& request, std::string body, const ScriptData& scriptData) {
        const std::string menuId = request.field("menu_id");
        const bool supreme = request.field("remarks") == "2";
        const char* coinKey = supreme ? "zz_coin" : "bj_coin";
        const char* streakKey = supreme ? "zz_progress_bar" : "bj_progress_bar";
        rapidjson::Document doc;
        Value* data = current("/newmenu/index", menuId, scriptData, doc);
        if (!data) return body;
        Value* coins = json::firstMember(*data, coinKey);
        Value* streak = json::firstMember(*data, streakKey);
        if (!coins || !streak) return body;
        const long running = json::number(*streak);
        if (running <= 0 && json::number(*coins) <= 0) return refusal("令牌不足");
        auto& changes = effects[menuScope(menuId)];
        if (running <= 0) changes.push_back(add(coinKey, -1));
        const long next = granted(body) ? (running + 1 >= 3 ? 0 : running + 1) : 0;
        changes.push_back(set(streakKey, next));
        return body;
    }

    // The lucky cards' tokens for minutes online (the good id is the minutes).
    std::string tokenRule(const RecordedRequest& request, std::string body, const ScriptData& scriptData) {
        const std::string menuId = request.field("menu_id"), minutes = request.field("good_id");
        rapidjson::Document doc;
        Value* data = current("/newmenu/index", menuId, scriptData, doc);
        if (!data) return body;
        Value* rule = nullptr;
        eachElement(*data, "online_time_rules", [&](Value& r) {
            Value* at = json::member(r, "online_times");
            if (!rule && at && json::text(*at) == minutes) rule = &r;
        });
        if (!rule) return body;
        const long state = numberAt(*rule, "is_get");
        if (state == 2) return refusal("已领取过");
        if (state != 1) return refusal("在线时长未达到");
        auto& changes = effects[menuScope(menuId)];
        changes.push_back(setWhere("online_time_rules", "online_times", minutes, "is_get", 2));
        changes.push_back(add("bj_coin", numberAt(*rule, "get_nums")));
        return body;
    }

    // The infinite recharge: a round uses a chance; the chances earned online ("1") or by
    // recharge ("2") are claimed all at once.
    std::string round(const RecordedRequest& request, std::string body, const ScriptData& scriptData) {
        const std::string menuId = request.field("menu_id");
        rapidjson::Document doc;
        Value* data = current("/newmenu/index", menuId, scriptData, doc);
        if (!data) return body;
        Value* chances = json::firstMember(*data, "nums");
        if (!chances) return body;
        if (json::number(*chances) <= 0) return refusal("刷充机会不足");
        effects[menuScope(menuId)].push_back(add("nums", -1));
        return body;
    }
    std::string chances(const RecordedRequest& request, std::string body, const ScriptData& scriptData) {
        const std::string menuId = request.field("menu_id");
        const char* rules = request.field("remarks") == "2" ? "pay_rules" : "online_time_rules";
        rapidjson::Document doc;
        Value* data = current("/newmenu/index", menuId, scriptData, doc);
        if (!data) return body;
        long earned = 0;
        eachElement(*data, rules, [&](Value& rule) {
            if (numberAt(rule, "is_get") == 1) earned += numberAt(rule, "get_nums");
        });
        if (earned <= 0) return refusal("暂无可领取的刷充机会");
        auto& changes = effects[menuScope(menuId)];
        changes.push_back(setWhere(rules, "is_get", "1", "is_get", 2));
        changes.push_back(add("nums", earned));
        return body;
    }

    // The coin shop's balance now.
    long balance(const ScriptData& scriptData) {
        rapidjson::Document doc;
        Value* data = current("/shop/coins", "", scriptData, doc);
        if (!data) return 0;
        Value* coins = json::firstMember(*data, "coins");
        return coins ? json::number(*coins) : 0;
    }

    // A sign-in milestone in state 1 (the days, or the luxury gift, the fourth): it reads
    // taken and the coins it gives ("coins" of the milestone) are added.
    std::string milestone(const RecordedRequest& request, std::string body, const ScriptData& scriptData) {
        const bool luxury = request.path == "/shop/loopgift";
        rapidjson::Document doc;
        Value* data = current("/shop/coins", "", scriptData, doc);
        if (!data) return body;
        Value* gifts = json::member(*data, "gift");
        if (!gifts || !gifts->IsArray()) return body;
        std::string id;
        long gain = 0;
        for (rapidjson::SizeType i = 0; i < gifts->Size() && id.empty(); ++i) {
            Value& gift = (*gifts)[i];
            if ((i == 3) != luxury || numberAt(gift, "gift_status") != 1) continue;
            if (Value* named = json::member(gift, "gift_id")) id = json::text(*named);
            gain = numberAt(gift, "coins");
        }
        if (id.empty()) return refusal(luxury ? "暂不可领取" : "今日已签到");
        auto& changes = effects["/shop/coins"];
        changes.push_back(setWhere("gift", "gift_id", id, "gift_status", 2));
        if (gain) changes.push_back(add("coins", gain));
        return withBalance(body, balance(scriptData));
    }

    std::string exchange(const RecordedRequest& request, std::string body, const ScriptData& scriptData) {
        const std::string giftId = request.field("good_id");
        rapidjson::Document gifts;
        Value* data = current("/shop/gift", "", scriptData, gifts);
        if (!data) return body;
        Value* gift = nullptr;
        eachElement(*data, "", [&](Value& g) {
            if (!gift && hasId(g, giftId)) gift = &g;
        });
        if (!gift) return body;
        if (numberAt(*gift, "status") == 1) return refusal("该礼包已兑换");
        const long cost = numberAt(*gift, "coins");
        if (balance(scriptData) < cost) return refusal("泽鹿币不足");
        effects["/shop/coins"].push_back(add("coins", -cost));
        effects["/shop/gift"].push_back(setWhere("", "id", giftId, "status", 1));
        return withBalance(body, balance(scriptData));
    }

    // The price of the menu's offer in cents, as its data names it; -1 when it names none.
    long priceOf(const std::string& menuId, const std::string& goodId, const ScriptData& scriptData) {
        rapidjson::Document doc;
        Value* data = current("/newmenu/index", menuId, scriptData, doc);
        long price = -1;
        bool found = false;
        if (data)
            json::eachObject(*data, [&](Value& record) {
                if (found || !hasId(record, goodId)) return;
                for (const char* key : kPriceKeys)
                    if (Value* v = json::member(record, key)) {
                        found = true;
                        price = orderCents(v->IsString() ? json::text(*v) : json::yuan(json::cents(*v)));
                        return;
                    }
            });
        return price;
    }

    // Whether the offer of the menu reads bought for the player.
    bool boughtAlready(const std::string& menuId, const std::string& goodId, const ScriptData& scriptData) {
        rapidjson::Document doc;
        Value* data = current("/newmenu/index", menuId, scriptData, doc);
        bool bought = false;
        if (data)
            json::eachObject(*data, [&](Value& record) {
                if (hasId(record, goodId) && numberAt(record, "is_buy") == 1) bought = true;
            });
        return bought;
    }
};

}  // namespace

struct MallMemory::Impl {
    std::mutex mutex;
    bool wholeRun = false;
    std::map<std::string, MallPlayer> players;  // by "super_user_id"
    long nextOrder = 1;
    // The mall's orders, by id: the offer, its player, its price in cents (-1 when its data
    // names none) and whether it was paid (once, whichever publisher's order paid it).
    struct MallOrder {
        std::string menuId, goodId, player;
        long price = -1;
        bool paid = false;
    };
    std::map<std::string, MallOrder> mallOrders;
    struct PublisherOrder {
        std::string gameOrder, player;
        long money = 0;  // in cents
        bool paid = false;
    };
    std::map<std::string, PublisherOrder> orders;

    // A mall order: refused for an offer the player bought already; numbered by the
    // stand-in unless the script gives the order's id.
    std::string order(MallPlayer& player, const RecordedRequest& request, std::string body,
                      const ScriptData& scriptData) {
        const std::string menuId = request.field("menu_id"), goodId = request.field("good_id");
        if (player.boughtAlready(menuId, goodId, scriptData)) return refusal("该礼包已购买");
        rapidjson::Document reply;
        std::string id;
        if (json::parseObject(body, reply))
            if (Value* data = json::member(reply, "data"))
                if (Value* given = json::member(*data, "order_id")) id = json::text(*given);
        if (id.empty()) {
            id = "MO" + std::to_string(nextOrder++);
            rapidjson::Document made;
            made.SetObject();
            auto& a = made.GetAllocator();
            rapidjson::Value data(rapidjson::kObjectType);
            data.AddMember("order_id", rapidjson::Value(id.c_str(), a), a);
            data.AddMember("remark", rapidjson::Value(request.field("remarks").c_str(), a), a);
            made.AddMember("code", 200, a);
            made.AddMember("msg", "success", a);
            made.AddMember("data", data, a);
            body = json::write(made);
        }
        mallOrders[id] = {menuId, goodId, request.field("super_user_id"), player.priceOf(menuId, goodId, scriptData)};
        return body;
    }

    // Whether the mall order can no longer be paid: it was, or its player bought its
    // once-only offer through another.
    bool closed(const MallOrder& mall, const ScriptData& scriptData) {
        return mall.paid || players[mall.player].boughtAlready(mall.menuId, mall.goodId, scriptData);
    }
};

MallMemory::MallMemory() : impl_(std::make_unique<Impl>()) {}
MallMemory::~MallMemory() = default;

std::string MallMemory::answer(const RecordedRequest& request, std::string body, const ScriptData& scriptData) {
    Impl& d = *impl_;
    std::lock_guard<std::mutex> lock(d.mutex);
    const std::string& path = request.path;
    MallPlayer& p = d.players[request.field("super_user_id")];
    if (path == "/newmenu/index") return p.withChanges(menuScope(request.field("menu_id")), request.field("menu_id"), body);
    if (path == "/shop/coins" || path == "/shop/gift") return p.withChanges(path, "", body);
    // Other actions count only when the script grants them; the lucky cards' picks are
    // picks whatever their reply.
    if (d.wholeRun && path == "/getprop/luckflop") return p.flop(request, std::move(body), scriptData);
    if (!granted(body)) return body;
    if (!d.wholeRun) {
        if (path.rfind("/getprop/", 0) == 0)
            p.effects[menuScope(request.field("menu_id"))].push_back(
                claim(request.field("good_id"), request.field("remarks")));
        return body;
    }
    if (path == "/neworder/index") return d.order(p, request, std::move(body), scriptData);
    // A draw's remarks are its count: one or five.
    const long count = std::strtol(request.field("remarks").c_str(), nullptr, 10);
    if (path == "/getprop/welfare") return p.draw(request, std::move(body), scriptData, "welfare_nums", count);
    if (path == "/getprop/superwelfare")
        return p.draw(request, std::move(body), scriptData, "super_welfare_nums", count, "super_welfare_nums_use");
    if (path == "/getprop/bug") return p.draw(request, std::move(body), scriptData, "bugs_nums", 1);
    if (path == "/getprop/superprop") return p.centrePrize(request, std::move(body), scriptData);
    if (path == "/getprop/daymenu") return p.dailyGift(request, std::move(body), scriptData);
    if (path.rfind("/getprop/", 0) == 0) return p.claimed(request, std::move(body), scriptData);
    if (path == "/luckflop/get") return p.tokenRule(request, std::move(body), scriptData);
    if (path == "/infinitebrush/start") return p.round(request, std::move(body), scriptData);
    if (path == "/infinitebrush/getall") return p.chances(request, std::move(body), scriptData);
    if (path == "/shop/signin" || path == "/shop/loopgift") return p.milestone(request, std::move(body), scriptData);
    if (path == "/shop/exchange") return p.exchange(request, std::move(body), scriptData);
    return body;
}

std::optional<std::string> MallMemory::orderRefusal(const RecordedRequest& request, const ScriptData& scriptData) {
    Impl& d = *impl_;
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.wholeRun) return std::nullopt;
    const long money = orderCents(request.field("money"));
    if (money < 0) return refusal("订单金额错误");
    auto mall = d.mallOrders.find(request.field("game_order_sn"));
    if (mall == d.mallOrders.end()) return std::nullopt;
    if (mall->second.player != request.field("super_user_id")) return refusal("订单不属于该账号");
    if (d.closed(mall->second, scriptData)) return refusal(mall->second.paid ? "订单已支付" : "该礼包已购买");
    if (mall->second.price >= 0 && money != mall->second.price) return refusal("订单金额与商品价格不符");
    return std::nullopt;
}

void MallMemory::rememberOrder(const RecordedRequest& request, const std::string& body) {
    rapidjson::Document doc;
    if (!json::parseObject(body, doc)) return;
    Value* data = json::member(doc, "data");
    Value* id = data ? json::member(*data, "order_id") : nullptr;
    if (!id || json::text(*id).empty()) return;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->orders[json::text(*id)] = {request.field("game_order_sn"), request.field("super_user_id"),
                                      json::cents(request.field("money")), false};
}

std::optional<MallMemory::Order> MallMemory::order(const std::string& orderId, const ScriptData& scriptData) {
    Impl& d = *impl_;
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.orders.find(orderId);
    if (it == d.orders.end()) return std::nullopt;
    Order out{it->second.money, it->second.player, "", it->second.paid};
    if (auto mall = d.mallOrders.find(it->second.gameOrder); mall != d.mallOrders.end()) {
        out.mallOrder = mall->first;
        out.paid = out.paid || d.closed(mall->second, scriptData);
    }
    return out;
}

bool MallMemory::orderPaid(const std::string& orderId, const ScriptData& scriptData) {
    Impl& d = *impl_;
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.orders.find(orderId);
    if (it == d.orders.end() || it->second.paid) return false;
    auto mall = d.mallOrders.find(it->second.gameOrder);
    // A mall order is paid once, whichever of its orders pays it, and a once-only offer is
    // bought once, whichever of its mall orders pays it.
    if (mall != d.mallOrders.end() && d.closed(mall->second, scriptData)) return false;
    it->second.paid = true;
    MallPlayer& player = d.players[it->second.player];
    player.recharged += it->second.money;
    if (mall != d.mallOrders.end()) {
        mall->second.paid = true;
        d.players[mall->second.player].effects[menuScope(mall->second.menuId)].push_back(bought(mall->second.goodId));
    }
    return true;
}

void MallMemory::setRemembersRun(bool on) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->wholeRun = on;
}

void MallMemory::reset() {
    Impl& d = *impl_;
    std::lock_guard<std::mutex> lock(d.mutex);
    d.players.clear();
    d.nextOrder = 1;
    d.mallOrders.clear();
    d.orders.clear();
}

}  // namespace devserver
