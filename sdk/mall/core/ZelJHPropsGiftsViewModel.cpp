/*
 * Turns the mall's menu, shop, claim, order and red-dot calls into GETs and signed POSTs, and maps
 * their replies into models. Every request goes through get or post, which take the pending answer
 * hook and run handlers only while the view model lives. Menu loads choose a model class by menu
 * id, read the reply text into it off the main thread, and drop answers older than a later load's.
 * Most endpoints call success only on a successful reply; they differ in whether a refusal is
 * toasted.
 */
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"

#include <optional>
#include <string_view>
#include <utility>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MoneyText.h"
#include "platform/foundation/ReplyIds.h"
#include "platform/ui/HUD.h"
#include "sdk/mall/core/PUXSafe.h"
#include "sdk/mall/core/ZelJHDataFormat.h"
#include "sdk/mall/core/ZelJHNetworkManager.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/core/models/ResourceHallModels.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"

namespace mall {
namespace {

using foundation::Value;
using Self = ZelJHPropsGiftsViewModel;

using publisher::roleOrEmpty;

bool isSuccess(const Value& reply) { return ZelJHNetworkManager::isSuccess(reply); }

// The server's msg as an error toast on the next turn of the main queue.
void toastMessage(const Value& reply) {
    // The text is copied into the block, because the reply may be gone by the queue's next turn.
    std::string message = ZelJHNetworkManager::refusalText(reply);
    foundation::dispatch::mainQueue()->async([message] { ui::HUD::showErrorWithStatus(message); });
}

// The object elements of an array value, each as a model.
template <class Record>
std::vector<std::shared_ptr<Record>> recordsOf(const Value& array) {
    std::vector<std::shared_ptr<Record>> out;
    // A non-array gives an empty list, and elements that do not map to a model are skipped, so the
    // list may be shorter than the array.
    if (!array.isArray()) return out;
    for (const Value& element : array.asArray())
        if (auto record = modelWithJSON<Record>(element)) out.push_back(std::move(record));
    return out;
}

// This plain function is what lets a menu's model class be stored as a function pointer in
// FeatureModelClass.
template <class Model>
std::shared_ptr<ZelFeatureModel> make(const Value& data) {
    return modelWithJSON<Model>(data);
}

// A menu's reply read from its text, its data straight into the menu's model.
using MenuReply = ReplyWithModel<ZelFeatureModel>;
template <class Model>
MenuReply read(std::string_view text) {
    // The reply's data is parsed into Model alone, then handed on as the common ZelFeatureModel.
    auto read = replyWithDataModel<Model>(text);
    return {std::move(read.reply), std::move(read.data)};
}

// The model class of a menu: made from a parsed value, or read from a reply's text.
struct FeatureModelClass {
    std::shared_ptr<ZelFeatureModel> (*fromValue)(const Value& data);
    MenuReply (*fromText)(std::string_view text);
};

template <class Model>
constexpr FeatureModelClass modelClass() {
    return {&make<Model>, &read<Model>};
}

std::optional<FeatureModelClass> modelClassForMenuID(const std::string& menuId) {
    // The menu id text is read as an integer. Ids not listed give nullopt, and such menus get no
    // model in mDict_.
    switch (Value(menuId).integerValue()) {
        case 2:
            return modelClass<ZelTimeLimitGiftModel>();
        case 3:
        case 4:
        case 5:
        case 7:
        case 9:
        case 18:
            return modelClass<ZelJHPropsModel>();
        case 6:
            return modelClass<ZelTotalChargeModel>();
        case 8:
            return modelClass<ZelOnlineTimeModel>();
        case 10:
            return modelClass<ZelHolidayGiftModel>();
        case 11:
        case 14:
            return modelClass<ZelResourcesPropsModel>();
        case 12:
            return modelClass<ZelTurnTablePropsModel>();
        case 13:
            return modelClass<ZelSuperTurnTableModel>();
        case 15:
            return modelClass<ZelBugTurnTableModel>();
        case 19:
            return modelClass<ZelJHLuckFlopModel>();
        case 20:
            return modelClass<ZelJHInfiniteRechargeModel>();
        default:
            return std::nullopt;
    }
}

}  // namespace

std::shared_ptr<ZelJHPropsGiftsViewModel> ZelJHPropsGiftsViewModel::create() {
    // Requests capture weak_from_this, so the view model has to be owned by a shared_ptr from the
    // start.
    return std::shared_ptr<ZelJHPropsGiftsViewModel>(new ZelJHPropsGiftsViewModel());
}

std::shared_ptr<ZelFeatureModel> ZelJHPropsGiftsViewModel::featureModelForMenuID(const std::string& menuId,
                                                                                 const Value& data) {
    const auto modelClass = modelClassForMenuID(menuId);
    return modelClass ? modelClass->fromValue(data) : nullptr;
}

void ZelJHPropsGiftsViewModel::setEventDataModelWithIDAndDic(const std::string& menuId, const Value& data) {
    // When no model is made, any model already stored for the menu is kept.
    if (auto model = featureModelForMenuID(menuId, data)) mDict_[menuId] = std::move(model);
}

// ---- transport

void ZelJHPropsGiftsViewModel::sendAnswering(std::function<void()> answered,
                                             const std::function<void()>& send) {
    // The hook waits in answerHook_ for the first get or post made inside send, which takes it.
    answerHook_ = std::move(answered);
    if (send) send();
    // If send made no request, the hook is still here and runs at once, so a guard never stays
    // held. With two requests, only the first carries it.
    if (auto unsent = std::exchange(answerHook_, nullptr)) unsent();
}

bool ZelJHPropsGiftsViewModel::sendGuarded(ui::RequestGuard& guard,
                                           const std::vector<std::shared_ptr<ui::Control>>& controls,
                                           const std::function<void()>& send) {
    const auto ticket = guard.begin(controls);
    // Without a ticket the guard refused the start: nothing is sent and the caller learns this
    // from false.
    if (!ticket) return false;
    sendAnswering(guard.ending(ticket), send);
    return true;
}

namespace {

// The reply and failure blocks of one request: each first tells the answer hook taken when
// the request was sent, then runs only while the view model lives.
template <class Self, class Handler, class Failure>
auto replyBlocks(std::weak_ptr<Self> weak, std::function<void()> answered, Handler handler, Failure failure) {
    return std::pair{[weak, answered, handler = std::move(handler)](const Value& reply) {
                         // The hook runs before the weak check, so a guard ends even if the view
                         // model is gone when the answer comes.
                         if (answered) answered();
                         if (auto self = weak.lock()) handler(*self, reply);
                     },
                     [weak, answered, failure = std::move(failure)](const std::string& message) {
                         if (answered) answered();
                         // The transport message reaches the caller as a string Value, and only
                         // while the view model lives.
                         if (failure && weak.lock()) failure(Value(message));
                     }};
}

}  // namespace

void ZelJHPropsGiftsViewModel::get(const std::string& path, const Value& query, Handler handler,
                                   FailureBlock failure, std::function<Value(std::string_view body)> reader) {
    // The exchange empties the hook, so only this request ends the guard taken for the send.
    auto [replied, failed] =
        replyBlocks(weak_from_this(), std::exchange(answerHook_, nullptr), std::move(handler), std::move(failure));
    ZelJHNetworkManager::getWithURL(ZelJHNetworkManager::urlForPath(path), query, std::move(replied),
                                    std::move(failed), std::move(reader));
}

void ZelJHPropsGiftsViewModel::post(const std::string& path, const Value& form, Handler handler,
                                    FailureBlock failure) {
    auto [replied, failed] =
        replyBlocks(weak_from_this(), std::exchange(answerHook_, nullptr), std::move(handler), std::move(failure));
    ZelJHNetworkManager::PostWithURL(ZelJHNetworkManager::urlForPath(path), form, std::move(replied),
                                     std::move(failed));
}

void ZelJHPropsGiftsViewModel::postForData(const std::string& path, const Role& role, const std::string& menuId,
                                           const std::string& goodId, const std::string& remark,
                                           ReplyBlock success, FailureBlock failure, bool toastRefusal) {
    post(
        path, mallSignedForm(roleOrEmpty(role), menuId, goodId, remark),
        [success = std::move(success), toastRefusal](Self&, const Value& reply) {
            // Transport failures go to failure; a refused reply calls neither block and shows a
            // toast only when toastRefusal is set.
            if (isSuccess(reply)) {
                if (success) success(PUXSafe::pux_safeDictionaryForKeyPath(reply, "data"));
            } else if (toastRefusal) {
                toastMessage(reply);
            }
        },
        std::move(failure));
}

void ZelJHPropsGiftsViewModel::postForReply(const std::string& path, const Role& role, const std::string& menuId,
                                            const std::string& goodId, const std::string& remark,
                                            ReplyBlock success, FailureBlock failure) {
    post(
        path, mallSignedForm(roleOrEmpty(role), menuId, goodId, remark),
        [success = std::move(success)](Self&, const Value& reply) {
            // A refused reply is silent here, and a successful one passes the whole reply, not
            // just its data.
            if (isSuccess(reply) && success) success(reply);
        },
        std::move(failure));
}

// ---- menu data

void ZelJHPropsGiftsViewModel::loadMenuDataWithDicSuccessBlockFailureBlock(const Value& query, CacheBlock success,
                                                                          FailureBlock failure) {
    std::string menuId = PUXSafe::pux_safeStringForKeyPath(query, "menu_id");
    // The counter is one per view model and shared across menus. For example, if menu "2" has
    // loads 5 and 6 and 6 answers first, 5 is dropped.
    const unsigned long load = ++menuLoads_;
    // The reader builds the model on the loader's queue; the handler, on the main thread,
    // only stores it.
    auto model = std::make_shared<std::shared_ptr<ZelFeatureModel>>();
    get(
        "/newmenu/index", query,
        [menuId, load, model, success = std::move(success), failure](Self& self, const Value& reply) {
            // An answer older than one already handled for this menu is dropped, whether it
            // succeeded or failed.
            if (!self.answersInOrder(menuId, load)) return;
            if (!isSuccess(reply)) {
                // A refused menu is a failure of the load, with the server's word.
                if (failure) failure(Value(ZelJHNetworkManager::refusalText(reply)));
                return;
            }
            std::shared_ptr<ZelFeatureModel> replaced;
            // The holder is empty when the reader found no model class or the reply was refused.
            // mDict_ then keeps its old entry, but success still gets the whole table.
            if (*model) {
                replaced = std::move(self.mDict_[menuId]);
                self.mDict_[menuId] = std::move(*model);
            }
            if (success) success(self.mDict_);
            // The menu's previous model (the page has let go of it by now) is freed off the
            // main thread: a list of 100,000 entries takes a while to free.
            foundation::dispatch::releaseInBackground(std::move(replaced));
        },
        [weak = weak_from_this(), menuId, load, failure](const Value& reason) {
            auto self = weak.lock();
            // A failure passes the same order check, so a stale failure cannot override a newer
            // load's result.
            if (self && self->answersInOrder(menuId, load) && failure) failure(reason);
        },
        // The reply's text is read straight into the menu's model (a list of 100,000 entries
        // costs its models, with no parsed copy of the reply besides); the handlers get the
        // reply without its data.
        [menuId, model](std::string_view body) {
            const auto modelClass = modelClassForMenuID(menuId);
            // A menu without a model class still gets its reply parsed as ordinary JSON for the
            // handlers.
            if (!modelClass) return publisher::ZelJHFunDataFormat::dictionaryWithJsonString(body);
            MenuReply read = modelClass->fromText(body);
            // A reply without a data object still gives the menu its (empty) model.
            if (isSuccess(read.reply))
                *model = read.data ? std::move(read.data) : modelClass->fromValue(Value::dictionary());
            // The reply goes back without its data, which now lives only in the model.
            return std::move(read.reply);
        });
}

bool ZelJHPropsGiftsViewModel::answersInOrder(const std::string& menuId, unsigned long load) {
    // A menu loaded for the first time starts at 0, and load numbers start at 1, so its first
    // answer always passes.
    unsigned long& latest = answeredLoads_[menuId];
    if (load < latest) {
        foundation::log(foundation::LogLevel::Info, "ZelJH",
                        "menu " + menuId + ": an answer after a later load's; dropped");
        return false;
    }
    latest = load;
    return true;
}

// ---- coin shop and voucher list

void ZelJHPropsGiftsViewModel::getShopListWithSuccessBlockFailureBlock(ListBlock<ZelJHVoucherListModel> success,
                                                                      FailureBlock failure) {
    get(
        "/shop/index", Value(),
        [success = std::move(success)](Self&, const Value& reply) {
            // On failure or refusal the success block is not called; a transport failure goes to
            // the caller's failure.
            if (isSuccess(reply) && success) success(recordsOf<ZelJHVoucherListModel>(reply["data"]));
        },
        std::move(failure));
}

void ZelJHPropsGiftsViewModel::getShopCoinsWithUserInfoSuccessBlockFailureBlock(const Role& role,
                                                                               ReplyBlock success, FailureBlock) {
    post(
        "/shop/coins", mallShortSignedForm(roleOrEmpty(role), "1"),
        [success = std::move(success)](Self&, const Value& reply) {
            if (isSuccess(reply) && success) success(reply["data"]);
        },
        nullptr);
}

void ZelJHPropsGiftsViewModel::shopSigninWithUserInfoSuccessBlockFailureBlock(const Role& role, ReplyBlock success,
                                                                             FailureBlock) {
    post(
        "/shop/signin", mallShortSignedForm(roleOrEmpty(role), "1"),
        [success = std::move(success)](Self&, const Value& reply) {
            if (isSuccess(reply) && success) success(reply["data"]);
        },
        nullptr);
}

void ZelJHPropsGiftsViewModel::shopLoopgiftWithUserInfoSuccessBlockFailureBlock(const Role& role,
                                                                               ReplyBlock success, FailureBlock) {
    post(
        "/shop/loopgift", mallSignedForm(roleOrEmpty(role), "96", "1", "1"),
        [success = std::move(success)](Self&, const Value& reply) {
            if (isSuccess(reply) && success) success(reply["data"]);
        },
        nullptr);
}

void ZelJHPropsGiftsViewModel::getShopGiftListWithUserInfoSuccessBlockFailureBlock(
    const Role& role, ListBlock<ZelJHShopGiftModel> success, FailureBlock) {
    post(
        "/shop/gift", mallShortSignedForm(roleOrEmpty(role), "1"),
        [success = std::move(success)](Self&, const Value& reply) {
            if (isSuccess(reply) && success) success(recordsOf<ZelJHShopGiftModel>(reply["data"]));
        },
        nullptr);
}

void ZelJHPropsGiftsViewModel::shopExchangeWithUserInfoGood_idSuccessBlockFailureBlock(const Role& role,
                                                                                      const std::string& goodId,
                                                                                      ReplyBlock success,
                                                                                      FailureBlock) {
    post(
        "/shop/exchange", mallSignedForm(roleOrEmpty(role), "97", goodId, "1"),
        [success = std::move(success)](Self&, const Value& reply) {
            // A refusal shows the server's text and skips success.
            if (!isSuccess(reply)) toastMessage(reply);
            else if (success) success(reply["data"]);
        },
        nullptr);
}

// ---- claims and orders

void ZelJHPropsGiftsViewModel::dayGiftImageGetByMenuIDInfoModelSuccessBlockFailureBlock(const std::string& menuId,
                                                                                        const Role& role,
                                                                                        ListBlock<Items> success,
                                                                                        FailureBlock failure) {
    post(
        "/getprop/daymenu", mallSignedForm(roleOrEmpty(role), menuId, "1", "1"),
        [success = std::move(success)](Self&, const Value& reply) {
            if (!isSuccess(reply)) return;
            Value list = PUXSafe::pux_safeArrayForKeyPath(reply, "data.list");
            // An empty or missing list calls neither block.
            if (list.count() > 0 && success) success(recordsOf<Items>(list));
        },
        std::move(failure));
}

void ZelJHPropsGiftsViewModel::luckFlopGetByRemarkInfoModelSuccessBlockFailureBlock(const std::string& remark,
                                                                                    const Role& role,
                                                                                    ReplyBlock success,
                                                                                    FailureBlock failure) {
    post(
        "/getprop/luckflop", mallSignedForm(roleOrEmpty(role), "19", "1", remark),
        [success = std::move(success)](Self&, const Value& reply) {
            // success gets every answer, refused or not, and leaves the check to the caller.
            if (success) success(reply);
        },
        std::move(failure));
}

void ZelJHPropsGiftsViewModel::getpropInfiniteWithMenuIDInfoModelModelUrlSuccessBlockFailureBlock(
    const std::string& menuId, const Role& role, const std::string& rowId, const std::string& url,
    ReplyBlock success, FailureBlock failure) {
    // The row id is sent as both good_id and remarks, and a refusal is not toasted.
    postForData(url, role, menuId, rowId, rowId, std::move(success), std::move(failure), false);
}

std::optional<std::string> ZelJHPropsGiftsViewModel::orderIdOf(const Value& orderData) {
    // A missing or unreadable order id shows kNoOrderIdMessage and gives nullopt.
    auto id = foundation::replyId(orderData["order_id"]);
    if (!id) ui::HUD::showErrorWithStatus(kNoOrderIdMessage);
    return id;
}

bool ZelJHPropsGiftsViewModel::isOrderAmount(const std::string& money) {
    // Anything not an amount is logged, shown as kBadMoneyMessage, and reported as false.
    if (foundation::money::isAmount(money)) return true;
    foundation::log(foundation::LogLevel::Warning, "ZelJH", "an order amount that is no price; not sent");
    ui::HUD::showErrorWithStatus(kBadMoneyMessage);
    return false;
}

std::optional<std::string> ZelJHPropsGiftsViewModel::orderPriceText(const std::optional<std::string>& money,
                                                                    std::string_view field) {
    // A text that is no number at all is logged by the money reader.
    auto text = foundation::money::text(money, field);
    // A text that the reader produced but that is no valid amount is withheld, so nothing is
    // offered for it.
    if (text && !foundation::money::isAmount(*money)) {
        foundation::log(foundation::LogLevel::Warning, "ZelJH",
                        "\"" + std::string(field) + "\" is no price an order may carry; nothing offered");
        return std::nullopt;
    }
    return text;
}

void ZelJHPropsGiftsViewModel::showFailure(const Value& reason) {
    // A reason that is not a string, or is blank or whitespace, shows kServerFailureText instead.
    const bool said =
        reason.isString() && reason.asString().find_first_not_of(" \t\r\n") != std::string::npos;
    ui::HUD::showErrorWithStatus(said ? reason.asString()
                                      : std::string(ZelJHNetworkManager::kServerFailureText));
}

void ZelJHPropsGiftsViewModel::postInfiniteOrderMenuIDModelInfoModelSuccessBlockFailureBlock(
    const std::string& menuId, const std::string& rowId, const Role& role, ReplyBlock success,
    FailureBlock failure) {
    // An order the mall server refuses (whatever its code, or a reply that is no JSON) shows
    // the server's text or the failure text: the player's tap on a price ends in words.
    postForData("/neworder/index", role, menuId, rowId, rowId, std::move(success), std::move(failure), true);
}

void ZelJHPropsGiftsViewModel::getpropWithMenuIDGood_IDRemarkInfoModelUrlSuccessBlockFailureBlock(
    const std::string& menuId, const std::string& goodId, const std::string& remark, const Role& role,
    const std::string& url, ReplyBlock success, FailureBlock failure) {
    // The same as the order call below, except that the path is the caller's and refusals stay
    // silent.
    postForData(url, role, menuId, goodId, remark, std::move(success), std::move(failure), false);
}

void ZelJHPropsGiftsViewModel::commonChargeWithMenuIDGood_IDRemarkInfoModelSuccessBlockFailureBlock(
    const std::string& menuId, const std::string& goodId, const std::string& remark, const Role& role,
    ReplyBlock success, FailureBlock failure) {
    // Refusals are toasted, as for the infinite order above.
    postForData("/neworder/index", role, menuId, goodId, remark, std::move(success), std::move(failure), true);
}

void ZelJHPropsGiftsViewModel::getLuckflopWithMenuIDGood_IDRemarkInfoModelSuccessBlockFailureBlock(
    const std::string& menuId, const std::string& goodId, const std::string& remark, const Role& role,
    ReplyBlock success, FailureBlock failure) {
    // success gets the whole reply, as for the get-all below.
    postForReply("/luckflop/get", role, menuId, goodId, remark, std::move(success), std::move(failure));
}

void ZelJHPropsGiftsViewModel::getAllInfinitebrushWithMenuIDGood_IDRemarkInfoModelSuccessBlockFailureBlock(
    const std::string& menuId, const std::string& goodId, const std::string& remark, const Role& role,
    ReplyBlock success, FailureBlock failure) {
    postForReply("/infinitebrush/getall", role, menuId, goodId, remark, std::move(success), std::move(failure));
}

void ZelJHPropsGiftsViewModel::infinitebrushStartWithRemarkInfoModelUrlSuccessBlockFailureBlock(
    const std::string& remark, const Role& role, const std::string& url, ReplyBlock success, FailureBlock failure) {
    // The failure block serves twice: a refused reply is passed to it as it is, and a transport
    // failure arrives as a message string.
    post(
        url, mallSignedForm(roleOrEmpty(role), "20", "1", remark),
        [success = std::move(success), failure](Self&, const Value& reply) {
            if (isSuccess(reply)) {
                if (success) success(reply);
            } else if (failure) {
                failure(reply);
            }
        },
        failure);
}

// ---- red dots

void ZelJHPropsGiftsViewModel::getBootRedlistStatusWithInfoModelSuccessBlockFailureBlock(
    const Role& role, ListBlock<ZelRedlistItem> success, FailureBlock failure) {
    const auto& r = roleOrEmpty(role);
    // The GET query is unsigned but uses the same role-field renaming as the signed forms.
    Value query = Value::dictionary({{"game_id", ZelJHDataFormat::ZelJHGetGameID()},
                                     {"role_id", r.superrole_id()},
                                     {"server_id", r.service_id()},
                                     {"player_id", r.role_id()}});
    get(
        "/boot/redlist", query,
        [success = std::move(success)](Self&, const Value& reply) {
            if (!isSuccess(reply) || !success) return;
            auto redlist = modelWithJSON<ZelRedlistData>(reply);
            std::vector<std::shared_ptr<ZelRedlistItem>> items;
            // A reply that maps to no model, or has no data, still calls success, with an empty
            // list.
            if (redlist && redlist->data) items = redlist->data->list;
            success(items);
        },
        std::move(failure));
}

}  // namespace mall
