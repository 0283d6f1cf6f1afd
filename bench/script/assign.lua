-- 3,000,000 additions in a loop written with plain assignments (the same work as assign.txt).
local s = 0
local i = 0
while i < 3000000 do
  s = s + 1
  i = i + 1
end
print(s)
