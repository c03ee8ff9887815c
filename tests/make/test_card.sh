# The card the made-program tests make into programs: lines in Chinese and English, questions of
# its own and a generated piece of music (two sweeps, one per side, unlike anything in the show's
# own music). Sourced; needs sox.
#   write_test_card FOLDER   writes FOLDER/card.toml and FOLDER/music.wav

write_test_card() {
    local folder=$1
    sox -n -r 44100 -c 2 -b 16 "$folder/music.wav" synth 20 sine 300-1500 sine 2000-500 vol 0.5
    cat >"$folder/card.toml" <<'CARD'
music = "music.wav"

[lines]
first = ["亲爱的小雨", "  you are my sunshine", "  我的每一天"]
second = ["Twenty years together"]
closing = ["谢谢你", "    thank you for everything"]
last = ["           Love, Wei"]

[questions]
ask = "今晚一起跳舞好吗？"
ask_again = "Really?"
sad = "那我再等等。"
sad_again = "No way!"
happy = "太好了！"
title = "一个问题："
title_again = "Wei asks"
CARD
}
