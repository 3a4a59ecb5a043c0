#include "content/menu/menu_tips.hpp"

namespace talmesa {

// Both lists run in the same order, so a tip reads the same in either language.
std::vector<std::string> menu_tips_en() {
    return {
        "Coins lie all over the city. A picked-up coin comes back a couple of minutes later.",
        "Some coins hold gold parts instead of money: you need them for the best upgrades.",
        "A house you own pays you for every minute you play, even while you drive.",
        "Look for the realtor in the city: he knows which houses are for sale.",
        "Lost your car? The car button on the screen brings it back to the road near you.",
        "In the garage, engine power makes the car pull harder and a higher speed limit lets it go faster.",
        "Paint, wheels, tinted windows, suspension and a spoiler: make the car your own in the garage.",
        "Part drops hidden around the city unlock new wheels and spoilers.",
        "Watch out for people on the pavement: they jump aside, but not always in time.",
        "Short of money? Watch an advert in the garage shop for a quick bonus.",
    };
}

std::vector<std::string> menu_tips_ru() {
    return {
        "Монеты лежат по всему городу. Подобранная монета через пару минут появляется снова.",
        "В некоторых монетах вместо денег золотые детали: без них не купить лучшие улучшения.",
        "Купленный дом платит за каждую минуту игры, даже пока ты за рулём.",
        "Найди в городе риелтора: он знает, какие дома продаются.",
        "Потерял машину? Кнопка с машиной на экране вернёт её на дорогу рядом с тобой.",
        "В гараже мощность двигателя ускоряет разгон, а поднятый предел скорости позволяет ехать быстрее.",
        "Краска, диски, тонировка, подвеска и спойлер: сделай машину своей в гараже.",
        "Детали, спрятанные по городу, открывают новые диски и спойлеры.",
        "Осторожно с пешеходами на тротуаре: они отпрыгивают, но не всегда успевают.",
        "Не хватает денег? Посмотри рекламу в магазине гаража и получи бонус.",
    };
}

}  // namespace talmesa
