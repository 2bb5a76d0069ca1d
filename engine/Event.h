#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace iron {

// A multicast event. Subscribing or unsubscribing while it is being raised is safe: a raise
// walks the subscriber list as it was when the raise began, because every change replaces the
// list instead of editing it in place.
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    using Token = size_t;

    Token Subscribe(Handler h) {
        auto next = std::make_shared<std::vector<Entry>>(*list_);
        next->push_back({++lastToken_, std::move(h)});
        list_ = next;
        return lastToken_;
    }
    void Unsubscribe(Token t) {
        auto next = std::make_shared<std::vector<Entry>>();
        for (auto& e : *list_)
            if (e.token != t) next->push_back(e);
        list_ = next;
    }
    void Clear() { list_ = std::make_shared<std::vector<Entry>>(); }
    size_t Count() const { return list_->size(); }
    void Raise(Args... args) const {
        auto snapshot = list_;
        for (auto& e : *snapshot) e.handler(args...);
    }

  private:
    struct Entry {
        Token token;
        Handler handler;
    };
    std::shared_ptr<std::vector<Entry>> list_ = std::make_shared<std::vector<Entry>>();
    Token lastToken_ = 0;
};

}  // namespace iron
